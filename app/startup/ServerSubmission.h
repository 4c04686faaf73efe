#pragma once
// "Verzenden naar externe server...": the active data job goes to a
// recording server as a submission in the server's folder (ServerTicket.h):
// frmRemote asks for the copies, the disc face and the folder; the data job
// is built as a whole-disc image straight into the folder; the disc face
// and its pictures are copied beside it; the ticket is written last, so a
// server never sees a submission before it is whole.

namespace velto {

// Sends the data job of the slot; false when nothing was sent (the user
// cancelled, or was told why).
bool SendDataJobToServer(int slot);

}  // namespace velto
