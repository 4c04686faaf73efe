/*
 * Turns the bench state, the disc catalogue, single catalogue changes and single discs into JSON
 * text and back. Functions come in pairs, one building an object from a value and one reading it
 * again, and the larger ones call the smaller: a unit reads its activity, which reads its tracks.
 * A reader never throws or stops on a bad value; it calls Refuse, which notes the first problem in
 * the string that a Checked set up for this thread. The public functions look at that string once
 * the Checked is gone and move the result to the caller only if it is empty. StateWriter and
 * StateReader also keep the items of their last call, so that unchanged ones are neither written
 * nor parsed again.
 */
#include "BenchJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <climits>
#include <cmath>

#include "AutoLoaderJson.h"

namespace velto::bench {
namespace {

// Times on the bench are milliseconds of the clock; a file claiming more
// than JSON numbers hold exactly is damaged (and would overflow the sums of
// Advance.cpp).
constexpr double kLongestMs = 9007199254740992.0;  // 2^53
// Upper limit for the speed of a pass in ActivityOf. Zero is within the range there, so code that
// divides by the speed must look for it first.
constexpr double kFastestSectorsPerMs = 1e9;

// The first thing found out of range while reading; later readers add nothing.
thread_local std::string* gProblem = nullptr;

// Does nothing on a thread where no Checked is alive. It does not end the reading either: the
// caller goes on with 0 or the bad value, and the whole result is dropped later by whoever owns
// the problem string.
void Refuse(const std::string& what) {
  if (gProblem && gProblem->empty()) *gProblem = what;
}

// Collects the first problem of one reading.
class Checked {
public:
  // Keeps the address of the caller's string, so the string must be declared before the Checked
  // and outlive it. Clearing it first matters because an empty string is what later counts as a
  // good reading.
  explicit Checked(std::string& problem) : previous_(gProblem) {
    problem.clear();
    gProblem = &problem;
  }
  // Puts back the string of an enclosing reading, or null, so readings on one thread may nest as
  // long as they end in reverse order.
  ~Checked() { gProblem = previous_; }
  // A copy would restore gProblem a second time, at the end of its own life, and could cut off a
  // reading still under way.
  Checked(const Checked&) = delete;
  Checked& operator=(const Checked&) = delete;

private:
  std::string* previous_;
};

// Text passes through QString as UTF-8. Bytes that are not valid UTF-8 would not come back the
// same, which is why CD-Text goes through Hex and Bytes instead.
QString Q(const std::string& text) { return QString::fromStdString(text); }
// A missing key or a value that is not a string reads as an empty text, with no refusal.
std::string S(const QJsonValue& value) { return value.toString().toStdString(); }
// The fallback stands in for a missing key, a value that is not a number and a number that is no
// whole int, such as 1.5. None of these is refused; use Count, L or U32 where a bad number must
// be.
int I(const QJsonValue& value, int fallback = 0) { return value.toInt(fallback); }
// Binary data (CD-Text packs) as hexadecimal text.
QString Hex(const std::string& bytes) {
  return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex());
}
std::string Bytes(const QJsonValue& value) {
  return QByteArray::fromHex(value.toString().toLatin1()).toStdString();
}

// Reads a 64-bit number that JSON holds as a double; a missing one is 0. The limit is tested
// before the cast, since casting a double too large for the integer type is undefined. Fractions
// are cut off: 12.9 gives 12, while 1e16 is beyond 2^53 and is refused. Negative numbers pass down
// to the same limit.
std::int64_t L(const QJsonValue& value, const char* what) {
  const double number = value.toDouble();
  if (!std::isfinite(number) || std::fabs(number) > kLongestMs) {
    Refuse(std::string(what) + " out of range");
    return 0;
  }
  return static_cast<std::int64_t>(number);
}

// Goes through a double because an int cannot hold the upper half of the range: 3000000000 is read
// as it is, while 4294967296 and -1 are refused and give 0. The test is written as a negated
// "within range" so that a NaN would fail it too.
std::uint32_t U32(const QJsonValue& value, double fallback, const char* what) {
  const double number = value.toDouble(fallback);
  if (!(number >= 0 && number <= 4294967295.0)) {
    Refuse(std::string(what) + " out of range");
    return 0;
  }
  return static_cast<std::uint32_t>(number);
}

int Count(const QJsonValue& value, const char* what, int fallback = 0) {
  const int number = I(value, fallback);
  if (number < 0) Refuse(std::string(what) + " out of range");
  return number;
}

QJsonArray IntList(const std::vector<int>& values) {
  QJsonArray array;
  for (int value : values) array.append(value);
  return array;
}

// An item that is not a whole number becomes 0 instead of being left out, so the others keep their
// places. A value that is not an array gives an empty list.
std::vector<int> IntsOf(const QJsonValue& value) {
  std::vector<int> values;
  for (const QJsonValue& item : value.toArray()) values.push_back(item.toInt());
  return values;
}

QJsonArray TextList(const std::vector<std::string>& values) {
  QJsonArray array;
  for (const std::string& value : values) array.append(Q(value));
  return array;
}

std::vector<std::string> TextsOf(const QJsonValue& value) {
  std::vector<std::string> values;
  for (const QJsonValue& item : value.toArray()) values.push_back(S(item));
  return values;
}

// Two upper-case digits a byte, high half first: 0x3A gives digits[3] and digits[10], "3A". The 17
// bytes always make 34 digits. The other Hex writes lower case; fromHex reads both.
QString Hex(const std::array<std::uint8_t, 17>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return Q(text);
}

// The array starts as zeros and the loop stops at the shorter of the two lengths, so a short text
// leaves zeros at the end and a long one is cut after 17 bytes. fromHex skips characters that are
// not hex digits: "05 24 00" fills the first three bytes.
std::array<std::uint8_t, 17> BytesOf(const QJsonValue& value) {
  std::array<std::uint8_t, 17> bytes{};
  const QByteArray decoded = QByteArray::fromHex(value.toString().toLatin1());
  for (qsizetype i = 0; i < decoded.size() && i < static_cast<qsizetype>(bytes.size()); ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(decoded[i]);
  return bytes;
}

QJsonObject SenseObject(const SenseData& data) {
  return {{"command", Hex(data.command)}, {"sense", Hex(data.sense)}};
}

SenseData SenseOf(const QJsonValue& value) {
  const QJsonObject object = value.toObject();
  SenseData data;
  data.command = BytesOf(object["command"]);
  data.sense = BytesOf(object["sense"]);
  return data;
}

// The closed state leaves the switch by break and shares the last return, so a value outside the
// enumeration is written as "closed" too. The names must stay those StateOf compares with.
const char* StateName(DiscState state) {
  switch (state) {
    case DiscState::kBlank:
      return "blank";
    case DiscState::kAppendable:
      return "appendable";
    case DiscState::kClosed:
      break;
  }
  return "closed";
}

// A missing or unknown name reads as closed, so a damaged state does not turn a disc into one that
// looks writable.
DiscState StateOf(const QJsonValue& value) {
  const QString name = value.toString();
  if (name == "blank") return DiscState::kBlank;
  if (name == "appendable") return DiscState::kAppendable;
  return DiscState::kClosed;
}

// These keys are the file's format and TrackOf looks up the same ones. A key it does not find
// takes a default without a refusal, so a name changed on one side alone loses its value silently.
// The same holds for the other pairs of writer and reader below.
QJsonObject TrackObject(const Track& track) {
  return {{"session", track.session}, {"kind", track.kind},
          {"pregap", track.pregap},   {"start", track.start},
          {"length", track.length},   {"sectorSize", track.sectorSize},
          {"isrc", Q(track.isrc)},    {"preEmphasis", track.preEmphasis},
          {"file", Q(track.file)}};
}

Track TrackOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  Track track;
  track.session = I(o["session"], 1);
  track.kind = I(o["kind"], kTrackMode1);
  track.pregap = I(o["pregap"], 150);
  // Neither number may be negative, and their sum is made in 64 bits because two ints can overflow
  // an int. A start of 2147483647 with a length of 1 gives 2147483648, one more than INT_MAX, and
  // is refused.
  track.start = Count(o["start"], "track start");
  track.length = Count(o["length"], "track length");
  track.sectorSize = I(o["sectorSize"], 2048);
  // The disc's used sectors are the last track's start plus length.
  if (static_cast<std::int64_t>(track.start) + track.length > INT_MAX)
    Refuse("track beyond the largest disc");
  // Only these three sizes pass. A missing size has already become 2048 above, so it is a size
  // written as 0 or some other number that is refused.
  if (track.sectorSize != 2048 && track.sectorSize != 2336 && track.sectorSize != 2352)
    Refuse("track sector size out of range");
  track.isrc = S(o["isrc"]);
  track.preEmphasis = o["preEmphasis"].toBool();
  track.file = S(o["file"]);
  return track;
}

QJsonArray TrackList(const std::vector<Track>& tracks) {
  QJsonArray array;
  for (const Track& track : tracks) array.append(TrackObject(track));
  return array;
}

std::vector<Track> TracksOf(const QJsonValue& value) {
  std::vector<Track> tracks;
  for (const QJsonValue& item : value.toArray()) tracks.push_back(TrackOf(item));
  return tracks;
}

// The serial is unsigned and goes out as a double, which holds any 32-bit number exactly; as an
// int, one above 2147483647 would turn negative and U32 would refuse it on the way back. The
// CD-Text goes out as hexadecimal, which DiscOf undoes with Bytes.
QJsonObject DiscObject(const Disc& disc) {
  return {{"id", Q(disc.id)},
          {"mediaType", disc.mediaType},
          {"mediaCode", disc.mediaCode},
          {"dvdMediaId", Q(disc.dvdMediaId)},
          {"capacity", disc.capacity},
          {"state", StateName(disc.state)},
          {"tracks", TrackList(disc.tracks)},
          {"damaged", disc.damaged},
          {"sessionOpen", disc.sessionOpen},
          {"serial", static_cast<double>(disc.serial)},
          {"speedLimit", disc.speedLimit},
          {"format", disc.format},
          {"upc", Q(disc.upc)},
          {"cdText", Hex(disc.cdText)},
          {"title", Q(disc.title)},
          {"label", Q(disc.label)},
          {"labelPicture", Q(disc.labelPicture)}};
}

// A missing id is not refused and leaves an empty one. Callers that file discs by id therefore
// keep only the last of several discs without one.
Disc DiscOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  Disc disc;
  disc.id = S(o["id"]);
  disc.mediaType = I(o["mediaType"], kCdR);
  disc.mediaCode = I(o["mediaCode"]);
  disc.dvdMediaId = S(o["dvdMediaId"]);
  disc.capacity = Count(o["capacity"], "disc capacity");
  disc.state = StateOf(o["state"]);
  disc.tracks = TracksOf(o["tracks"]);
  disc.damaged = o["damaged"].toBool();
  disc.sessionOpen = o["sessionOpen"].toBool();
  disc.serial = U32(o["serial"], 0, "disc serial");
  disc.speedLimit = I(o["speedLimit"]);
  disc.format = I(o["format"]);
  disc.upc = S(o["upc"]);
  disc.cdText = Bytes(o["cdText"]);
  disc.title = S(o["title"]);
  disc.label = S(o["label"]);
  disc.labelPicture = S(o["labelPicture"]);
  return disc;
}

QJsonObject FaultObject(const Fault& fault) {
  QJsonObject object{{"kind", Q(fault.kind)}, {"sector", fault.sector}, {"times", fault.times}};
  // The sense data is written only for a fault that carries its own; leaving the key out is how
  // the file says there is none.
  if (fault.customSense) object["data"] = SenseObject(fault.data);
  return object;
}

Fault FaultOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  Fault fault;
  fault.kind = S(o["kind"]);
  fault.sector = I(o["sector"]);
  fault.times = I(o["times"], 1);
  // The flag has no key of its own: the presence of "data" sets it, even when the object is empty,
  // and the command and sense bytes then read as zeros.
  fault.customSense = o.contains("data");
  if (fault.customSense) fault.data = SenseOf(o["data"]);
  return fault;
}

QJsonObject OwnerObject(const Owner& owner) {
  return {{"pid", owner.pid}, {"handle", owner.handle}, {"count", owner.count}};
}

Owner OwnerOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  return Owner{I(o["pid"]), I(o["handle"]), I(o["count"])};
}

// The 64-bit times go out as doubles, exact up to 2^53, which is also the most that L accepts when
// they are read again. The speed is a double already and may have a fraction.
QJsonObject ActivityObject(const Activity& a) {
  return {{"operation", Q(a.operation)},
          {"pid", a.pid},
          {"pass", Q(a.pass)},
          {"disc", Q(a.disc)},
          {"startMs", static_cast<double>(a.startMs)},
          {"leadMs", static_cast<double>(a.leadMs)},
          {"closeMs", static_cast<double>(a.closeMs)},
          {"sectorsPerMs", a.sectorsPerMs},
          {"total", a.total},
          {"copied", a.copied},
          {"failAt", a.failAt},
          {"failCode", a.failCode},
          {"failSense", SenseObject(a.failSense)},
          {"status", a.status},
          {"done", a.done},
          {"newTracks", TrackList(a.newTracks)},
          {"replaceTracks", a.replaceTracks},
          {"sessionOpen", a.sessionOpen},
          {"newState", StateName(a.newState)},
          {"newSerial", static_cast<double>(a.newSerial)},
          {"newUpc", Q(a.newUpc)},
          {"newCdText", Hex(a.newCdText)},
          {"newFormat", a.newFormat}};
}

// A unit without an "activity" key arrives here as an empty object and gets an activity with empty
// texts, zero times and failAt at -1. That passes the checks below, so a short file written by
// hand may leave the activity out.
Activity ActivityOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  Activity a;
  a.operation = S(o["operation"]);
  a.pid = I(o["pid"]);
  a.pass = S(o["pass"]);
  a.disc = S(o["disc"]);
  a.startMs = L(o["startMs"], "pass start");
  a.leadMs = L(o["leadMs"], "pass lead-in");
  a.closeMs = L(o["closeMs"], "pass closing time");
  a.sectorsPerMs = o["sectorsPerMs"].toDouble();
  // Written as a negated "within range" so that a NaN would be refused as well. A missing speed
  // reads as 0 and passes.
  if (!(a.sectorsPerMs >= 0 && a.sectorsPerMs <= kFastestSectorsPerMs))
    Refuse("pass speed out of range");
  a.total = Count(o["total"], "pass length");
  a.copied = Count(o["copied"], "pass progress");
  a.failAt = I(o["failAt"], -1);
  a.failCode = I(o["failCode"]);
  a.failSense = SenseOf(o["failSense"]);
  a.status = I(o["status"]);
  a.done = I(o["done"]);
  a.newTracks = TracksOf(o["newTracks"]);
  a.replaceTracks = o["replaceTracks"].toBool();
  a.sessionOpen = o["sessionOpen"].toBool();
  a.newState = StateOf(o["newState"]);
  a.newSerial = U32(o["newSerial"], 0, "new serial");
  a.newUpc = S(o["newUpc"]);
  a.newCdText = Bytes(o["newCdText"]);
  a.newFormat = I(o["newFormat"]);
  return a;
}

QJsonObject BatteryObject(const Battery& b) {
  return {{"present", b.present},
          {"lowestStartSeconds", b.lowestStartSeconds},
          {"chargePercent", b.chargePercent},
          {"remainingSeconds", b.remainingSeconds},
          {"powerSource", b.powerSource},
          {"charging", b.charging}};
}

// A missing battery object reads as not present, yet with full charge and the other defaults, so a
// file that only says "present" gets a usable battery.
Battery BatteryOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  Battery b;
  b.present = o["present"].toBool();
  b.lowestStartSeconds = I(o["lowestStartSeconds"], 300);
  b.chargePercent = I(o["chargePercent"], 100);
  b.remainingSeconds = I(o["remainingSeconds"], 7200);
  b.powerSource = I(o["powerSource"], 1);
  b.charging = I(o["charging"]);
  return b;
}

// Single characters are written as one-letter texts. For cdText the character 0 means none and
// goes out as an empty text, because a text holding a zero character would not be read back as
// empty.
QJsonObject UnitObject(const Unit& u) {
  QJsonArray faults;
  for (const Fault& fault : u.faults) faults.append(FaultObject(fault));
  return {{"id", u.id},
          {"kind", Q(u.kind)},
          {"vendor", Q(u.vendor)},
          {"product", Q(u.product)},
          {"firmware", Q(u.firmware)},
          {"serialNumber", Q(u.serialNumber)},
          {"letter", QString(QChar(u.letter))},
          {"host", u.host},
          {"target", u.target},
          {"lun", u.lun},
          {"bus", u.bus},
          {"model", u.model},
          {"unitType", u.unitType},
          {"capabilities", u.capabilities},
          {"cdText", QString(u.cdText ? QString(QChar(u.cdText)) : QString())},
          {"linkTech", u.linkTech},
          {"deviceClass", u.deviceClass},
          {"speedsCdR", IntList(u.speedsCdR)},
          {"speedsCdRw", IntList(u.speedsCdRw)},
          {"speedsDvdR", IntList(u.speedsDvdR)},
          {"speedsDvdRw", IntList(u.speedsDvdRw)},
          {"readSpeedCd", u.readSpeedCd},
          {"readSpeedDvd", u.readSpeedDvd},
          {"maxSpeedMode", u.maxSpeedMode},
          {"properties", u.properties},
          {"battery", BatteryObject(u.battery)},
          {"tray", QJsonObject{{"open", u.tray.open},
                               {"disc", Q(u.tray.disc)},
                               {"readyAtMs", static_cast<double>(u.tray.readyAtMs)},
                               {"openedAtMs", static_cast<double>(u.tray.openedAtMs)},
                               {"attention", u.tray.attention}}},
          {"operator", Q(u.operatorMode)},
          {"stack", QJsonObject{{"discs", TextList(u.stack.discs)},
                                {"blankMedia", u.stack.blankMedia},
                                {"blankCount", u.stack.blankCount}}},
          {"autoCloseMs", static_cast<double>(u.autoCloseMs)},
          {"pile", TextList(u.pile)},
          {"faults", faults},
          {"hasLastError", u.hasLastError},
          {"lastError", SenseObject(u.lastError)},
          {"lock", OwnerObject(u.lock)},
          {"reservation", OwnerObject(u.reservation)},
          {"activity", ActivityObject(u.activity)},
          {"robot", Q(u.robot)},
          {"tape", QJsonObject{{"density", u.tape.density},
                               {"position", static_cast<double>(u.tape.position)},
                               {"block", u.tape.block},
                               {"end", static_cast<double>(u.tape.end)}}}};
}

// Missing parts read as empty objects and take their defaults, so nothing is refused for being
// absent. Refusals come from the 64-bit times and tape positions here and from the checks in
// ActivityOf and the tracks it reads.
Unit UnitOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  Unit u;
  u.id = I(o["id"]);
  u.kind = S(o["kind"]);
  u.vendor = S(o["vendor"]);
  u.product = S(o["product"]);
  u.firmware = S(o["firmware"]);
  u.serialNumber = S(o["serialNumber"]);
  // Only the first byte counts: "DE" gives 'D', and an empty or missing text gives a space.
  // LetterOf, used for robots, is stricter and wants exactly one byte.
  const std::string letter = S(o["letter"]);
  u.letter = letter.empty() ? ' ' : letter[0];
  u.host = I(o["host"]);
  u.target = I(o["target"]);
  u.lun = I(o["lun"]);
  u.bus = I(o["bus"], 25);
  u.model = I(o["model"]);
  u.unitType = I(o["unitType"]);
  u.capabilities = I(o["capabilities"]);
  const std::string cdText = S(o["cdText"]);
  u.cdText = cdText.empty() ? 0 : cdText[0];
  u.linkTech = I(o["linkTech"]);
  u.deviceClass = I(o["deviceClass"], 5);
  u.speedsCdR = IntsOf(o["speedsCdR"]);
  u.speedsCdRw = IntsOf(o["speedsCdRw"]);
  u.speedsDvdR = IntsOf(o["speedsDvdR"]);
  u.speedsDvdRw = IntsOf(o["speedsDvdRw"]);
  u.readSpeedCd = I(o["readSpeedCd"], 40);
  u.readSpeedDvd = I(o["readSpeedDvd"], 16);
  u.maxSpeedMode = o["maxSpeedMode"].toBool();
  u.properties = I(o["properties"]);
  u.battery = BatteryOf(o["battery"]);
  const QJsonObject tray = o["tray"].toObject();
  u.tray.open = tray["open"].toBool();
  u.tray.disc = S(tray["disc"]);
  u.tray.readyAtMs = L(tray["readyAtMs"], "tray settling time");
  u.tray.openedAtMs = L(tray["openedAtMs"], "tray opening time");
  u.tray.attention = tray["attention"].toBool();
  u.operatorMode = S(o["operator"]);
  const QJsonObject stack = o["stack"].toObject();
  u.stack.discs = TextsOf(stack["discs"]);
  u.stack.blankMedia = I(stack["blankMedia"]);
  // A missing count reads as -1, which keeps it apart from a count of 0 written in the file.
  u.stack.blankCount = I(stack["blankCount"], -1);
  u.autoCloseMs = L(o["autoCloseMs"], "operator's closing time");
  u.pile = TextsOf(o["pile"]);
  for (const QJsonValue& fault : o["faults"].toArray()) u.faults.push_back(FaultOf(fault));
  u.hasLastError = o["hasLastError"].toBool();
  u.lastError = SenseOf(o["lastError"]);
  u.lock = OwnerOf(o["lock"]);
  u.reservation = OwnerOf(o["reservation"]);
  u.activity = ActivityOf(o["activity"]);
  u.robot = S(o["robot"]);
  const QJsonObject tape = o["tape"].toObject();
  u.tape.density = I(tape["density"], 0x19);
  u.tape.position = L(tape["position"], "tape position");
  u.tape.block = I(tape["block"]);
  u.tape.end = L(tape["end"], "tape end");
  return u;
}

QString Letter(char c) { return QString(QChar(c)); }
// The length is counted in UTF-8 bytes, so "AB", an empty text and a single letter outside ASCII
// all give the fallback.
char LetterOf(const QJsonValue& value, char fallback) {
  const std::string text = S(value);
  return text.size() == 1 ? text[0] : fallback;
}

// Each counter goes through a double, as QJsonValue has no unsigned type of its own, and comes
// back through U32 unchanged over the full 32-bit range.
template <std::size_t N>
QJsonArray InkList(const std::array<std::uint32_t, N>& values) {
  QJsonArray array;
  for (std::uint32_t value : values) array.append(static_cast<double>(value));
  return array;
}

// Counters of ink and prints: missing ones read 0.
template <std::size_t N>
std::array<std::uint32_t, N> CountersOf(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  std::array<std::uint32_t, N> values{};
  // Items beyond the N-th are ignored. An item below 0 or above 4294967295 refuses the whole
  // reading, while one that is not a number counts as 0.
  for (std::size_t i = 0; i < N && i < std::size_t(array.size()); ++i)
    values[i] = U32(array[int(i)], 0, "ink counter");
  return values;
}

// Out of range means the fallback here, not a refusal: 255 is kept, while 256 and -1 both give the
// fallback. The test comes before the cast, which would otherwise wrap 256 to 0.
std::uint8_t ByteOf(const QJsonValue& value, std::uint8_t fallback) {
  const int number = value.toInt(fallback);
  return number >= 0 && number <= 0xFF ? static_cast<std::uint8_t>(number) : fallback;
}

QJsonArray AlignmentList(const std::array<std::uint8_t, 6>& values) {
  QJsonArray array;
  for (std::uint8_t value : values) array.append(value);
  return array;
}

// A short list is filled up with zeros and a long one cut at six. RobotOf takes the default
// alignment only when the key is absent, so an empty list means six zeros and not the default.
std::array<std::uint8_t, 6> AlignmentOf(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  std::array<std::uint8_t, 6> values{};
  for (std::size_t i = 0; i < values.size() && i < std::size_t(array.size()); ++i)
    values[i] = ByteOf(array[int(i)], 0);
  return values;
}

QJsonObject RobotFaultObject(const RobotFault& fault) {
  return {{"kind", Q(fault.kind)}, {"times", fault.times}, {"opcode", fault.opcode}};
}

// A fault without "times" counts once, and a negative count is refused. A missing opcode reads as
// -1 so that it differs from one written as 0.
RobotFault RobotFaultOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  return RobotFault{S(o["kind"]), Count(o["times"], "robot fault count", 1), I(o["opcode"], -1)};
}

// Declared ahead because RobotWithAccessory calls it before its definition.
QJsonObject RobotObject(const Robot& robot);

// A robot with its accessory, when it has one.
QJsonObject RobotWithAccessory(const Robot& robot) {
  QJsonObject o = RobotObject(robot);
  // The key is left out when there is no accessory, and RobotOf goes by its presence, so an empty
  // object here would make one appear on reading.
  if (robot.accessory) o["accessory"] = AutoLoaderToJson(*robot.accessory);
  return o;
}

// Leaves out the accessory. StateWriter must go through RobotWithAccessory, or the accessory would
// be lost at the next save.
QJsonObject RobotObject(const Robot& robot) {
  QJsonObject bins;
  for (const auto& [name, discs] : robot.bins) bins[Q(name)] = TextList(discs);
  QJsonArray faults;
  for (const RobotFault& fault : robot.faults) faults.append(RobotFaultObject(fault));
  return {{"name", Q(robot.name)},
          {"family", Q(robot.family)},
          {"recorders", IntList(robot.recorders)},
          {"bins", bins},
          {"model", Q(robot.model)},
          {"port", Q(robot.port)},
          {"configuration", Letter(robot.configuration)},
          {"firmware", Q(robot.firmware)},
          {"firmwareSub", robot.firmwareSub},
          {"engineFirmware", robot.engineFirmware},
          {"rMark", robot.rMark},
          {"serial", Q(robot.serial)},
          {"madeOn", Q(robot.madeOn)},
          {"powered", robot.powered},
          {"coverOpen", robot.coverOpen},
          {"picker", Q(robot.picker)},
          {"dropped", Q(robot.dropped)},
          {"armAt", robot.armAt},
          {"printerDisc", Q(robot.printerDisc)},
          {"printerTrayOut", robot.printerTrayOut},
          {"lastOpcode", robot.lastOpcode},
          {"error", robot.error},
          {"failedOpcode", robot.failedOpcode},
          {"busyUntilMs", static_cast<double>(robot.busyUntilMs)},
          {"pendingOpcode", robot.pendingOpcode},
          {"printEndsMs", static_cast<double>(robot.printEndsMs)},
          {"printLabel", Q(robot.printLabel)},
          {"printPicture", Q(robot.printPicture)},
          {"printInk", InkList(robot.printInk)},
          {"extendedRead", robot.extendedRead},
          {"framesLost", robot.framesLost},
          {"cartridge", robot.cartridge},
          {"counters", InkList(robot.counters)},
          {"inkWarnLevel", static_cast<double>(robot.inkWarnLevel)},
          {"colourHolder", robot.colourHolder},
          {"blackHolder", robot.blackHolder},
          {"colourAlignNeeded", robot.colourAlignNeeded},
          {"blackAlignNeeded", robot.blackAlignNeeded},
          {"alignment", AlignmentList(robot.alignment)},
          {"carriageAtChange", robot.carriageAtChange},
          {"printingAlignmentPage", robot.printingAlignmentPage},
          {"faults", faults}};
}

Robot RobotOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  // A default Robot supplies the values for missing keys, so its defaults live in the type alone
  // and a change there also changes how files lacking those keys are read.
  const Robot fallback;
  Robot robot;
  robot.name = S(o["name"]);
  robot.family = S(o["family"]);
  robot.recorders = IntsOf(o["recorders"]);
  const QJsonObject bins = o["bins"].toObject();
  for (auto it = bins.begin(); it != bins.end(); ++it)
    robot.bins[it.key().toStdString()] = TextsOf(it.value());
  // S cannot tell a missing key from an empty text, hence the test for the key: an empty model in
  // the file stays empty, and only an absent one takes the default.
  robot.model = o.contains("model") ? S(o["model"]) : fallback.model;
  robot.port = o.contains("port") ? S(o["port"]) : fallback.port;
  robot.configuration = LetterOf(o["configuration"], fallback.configuration);
  robot.firmware = o.contains("firmware") ? S(o["firmware"]) : fallback.firmware;
  robot.firmwareSub = I(o["firmwareSub"], fallback.firmwareSub);
  robot.engineFirmware = I(o["engineFirmware"], fallback.engineFirmware);
  robot.rMark = o["rMark"].toBool();
  robot.serial = o.contains("serial") ? S(o["serial"]) : fallback.serial;
  robot.madeOn = o.contains("madeOn") ? S(o["madeOn"]) : fallback.madeOn;
  // A robot whose file does not mention power is on; the other switches here read as false when
  // missing.
  robot.powered = o["powered"].toBool(true);
  robot.coverOpen = o["coverOpen"].toBool();
  robot.picker = S(o["picker"]);
  robot.dropped = S(o["dropped"]);
  robot.armAt = I(o["armAt"]);
  robot.printerDisc = S(o["printerDisc"]);
  robot.printerTrayOut = o["printerTrayOut"].toBool();
  robot.lastOpcode = I(o["lastOpcode"]);
  robot.error = I(o["error"]);
  robot.failedOpcode = I(o["failedOpcode"]);
  robot.busyUntilMs = L(o["busyUntilMs"], "robot busy time");
  robot.pendingOpcode = I(o["pendingOpcode"]);
  robot.printEndsMs = L(o["printEndsMs"], "robot print time");
  robot.printLabel = S(o["printLabel"]);
  robot.printPicture = S(o["printPicture"]);
  robot.printInk = CountersOf<4>(o["printInk"]);
  robot.extendedRead = o["extendedRead"].toBool();
  robot.framesLost = I(o["framesLost"]);
  robot.cartridge = I(o["cartridge"], fallback.cartridge);
  robot.counters = CountersOf<6>(o["counters"]);
  robot.inkWarnLevel = U32(o["inkWarnLevel"], fallback.inkWarnLevel, "ink warning level");
  robot.colourHolder = ByteOf(o["colourHolder"], fallback.colourHolder);
  robot.blackHolder = ByteOf(o["blackHolder"], fallback.blackHolder);
  robot.colourAlignNeeded = o["colourAlignNeeded"].toBool();
  robot.blackAlignNeeded = o["blackAlignNeeded"].toBool();
  robot.alignment = o.contains("alignment") ? AlignmentOf(o["alignment"]) : fallback.alignment;
  robot.carriageAtChange = o["carriageAtChange"].toBool();
  robot.printingAlignmentPage = o["printingAlignmentPage"].toBool();
  for (const QJsonValue& fault : o["faults"].toArray()) robot.faults.push_back(RobotFaultOf(fault));
  if (o.contains("accessory")) {
    // The accessory's reader reports into a string of its own, and Refuse passes it on only if no
    // earlier problem was noted. That keeps the rule that the first problem is the one shown.
    std::string problem;
    robot.accessory = AutoLoaderFromJson(o["accessory"].toObject(), problem);
    if (!problem.empty()) Refuse(problem);
  }
  return robot;
}

QJsonArray DiscList(const std::map<std::string, Disc>& discs) {
  QJsonArray array;
  for (const auto& entry : discs) array.append(DiscObject(entry.second));
  return array;
}

void ReadDiscs(const QJsonValue& value, std::map<std::string, Disc>& discs) {
  for (const QJsonValue& item : value.toArray()) {
    Disc disc = DiscOf(item);
    // operator[] copies the id for the key before the assignment moves the disc. When two discs
    // have the same id, the later one replaces the earlier.
    discs[disc.id] = std::move(disc);
  }
}

// The root object of a file of the given format and version 1.
bool RootOf(const std::string& text, const char* format, QJsonObject& root, std::string* error) {
  QJsonParseError parseError;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
  // A text that is not JSON, or whose top level is an array, gives an empty object, so the format
  // test below turns it away. The root is set even when the function returns false; callers must
  // not use it then.
  root = document.object();
  if (document.isNull() || root["format"].toString() != QLatin1String(format)) {
    if (error) *error = std::string("not a ") + format + " file";
    return false;
  }
  // A missing version reads as 0 and is refused like an unknown one.
  if (root["version"].toInt() != 1) {
    if (error) *error = std::string("unknown ") + format + " version";
    return false;
  }
  return true;
}

// True means the caller must give up and leave its output alone. The error pointer may be null, in
// which case only the answer tells.
bool Refused(const std::string& problem, std::string* error) {
  if (problem.empty()) return false;
  if (error) *error = "damaged: " + problem;
  return true;
}

// Both names stand in the files themselves and RootOf compares them exactly, so changing one makes
// existing files of that kind unreadable.
constexpr const char* kStateFormat = "VeltoDVD bench";
constexpr const char* kCatalogueFormat = "VeltoDVD disc catalogue";

// One item alone, as the whole document would indent it (two levels deeper:
// the root object, the array).
template <class Item>
std::string ItemText(const Item& item, QJsonObject (*toObject)(const Item&)) {
  const std::string alone = QJsonDocument(toObject(item)).toJson(QJsonDocument::Indented).toStdString();
  std::string text;
  // Copies line by line with eight spaces in front. Line ends inside texts are escaped in JSON, so
  // a '\n' here always ends a line. The document's last '\n' leaves `at` at the size, which ends
  // the loop without a blank line: "{\n}\n" becomes the two indented lines "{" and "}" with no
  // line end after the second.
  for (std::size_t at = 0; at < alone.size();) {
    std::size_t end = alone.find('\n', at);
    if (end == std::string::npos) end = alone.size();
    if (!text.empty()) text += '\n';
    text.append(8, ' ').append(alone, at, end - at);
    at = end + 1;
  }
  return text;
}

// One array's items in the state file (no last line end). An item whose
// text `shown` holds under its key is not made again; `shown` then holds
// this array's items.
template <class Item>
std::string ItemsText(const std::vector<const Item*>& items, QJsonObject (*toObject)(const Item&),
                      std::string (*keyOf)(const Item&), StateWriter::Shown<Item>& shown) {
  // Entries go over to a new map, and whatever stays behind in `shown` belongs to items that are
  // gone or changed. Replacing the map at the end drops those, so it does not grow with every disc
  // ever written.
  StateWriter::Shown<Item> now;
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = *items[i];
    // The kept text is used only if the item equals the one it was made from. A field that is
    // written but left out of Item's equality would therefore keep its old text in the file.
    // Extracting takes the entry out, so a second item with the same key finds nothing and is
    // simply made anew.
    auto kept = shown.extract(keyOf(item));
    std::pair<Item, std::string> entry = !kept.empty() && kept.mapped().first == item
                                             ? std::move(kept.mapped())
                                             : std::pair(item, ItemText(item, toObject));
    if (i > 0) text += ",\n";
    // The text must be added before the entry is moved into the map on the next line, which leaves
    // it without its contents.
    text += entry.second;
    now.insert_or_assign(keyOf(item), std::move(entry));
  }
  shown = std::move(now);
  return text;
}

// The keys only serve to find last time's entry and do not reach the file. Two items sharing a key
// still come out right, as equality decides; they merely cost the work of making the text again.
std::string UnitKey(const Unit& unit) { return std::to_string(unit.id); }
std::string DiscKey(const Disc& disc) { return disc.id; }
std::string RobotKey(const Robot& robot) { return robot.name; }

// The pointers go into the given vector and hold only while it is neither changed nor destroyed.
template <class Item>
std::vector<const Item*> Pointers(const std::vector<Item>& items) {
  std::vector<const Item*> pointers;
  for (const Item& item : items) pointers.push_back(&item);
  return pointers;
}

// Puts an array's items into its empty place in the document's text, as the
// document would have put them.
void FillArray(std::string& text, const char* key, const std::string& items) {
  if (items.empty()) return;
  // This is exactly how the indented form prints an empty array one level deep. Items already
  // filled in cannot match, since their lines start with at least eight spaces and line ends in
  // texts are escaped. The key must be in the root as an empty array: otherwise nothing is found
  // and replace throws.
  const std::string empty = std::string("\n    \"") + key + "\": [\n    ]";
  const std::size_t at = text.find(empty);
  text.replace(at, empty.size(),
               std::string("\n    \"") + key + "\": [\n" + items + "\n    ]");
}

}  // namespace

// Uses a fresh writer, so every item's text is made. A writer kept between calls gives the same
// text with less work.
std::string StateToJson(const BenchState& state) { return StateWriter().Write(state); }

// The root is printed with its three arrays empty, and the items' texts are then put into those
// places, so the kept texts need no second pass through QJsonDocument. The version comes from the
// state, while reading accepts only 1.
std::string StateWriter::Write(const BenchState& state) {
  QJsonObject root{{"format", kStateFormat},
                   {"version", state.version},
                   {"nextDiscNumber", state.nextDiscNumber},
                   {"nextOperation", state.nextOperation},
                   {"nextSerial", static_cast<double>(state.nextSerial)},
                   {"units", QJsonArray{}},
                   {"discs", QJsonArray{}},
                   {"robots", QJsonArray{}}};
  // A state with a catalogue keeps its shelf there.
  if (!state.shelf.empty()) root["shelf"] = TextList(state.shelf);
  // Left out when empty. ReadRoot reads a missing key as an empty text, so nothing is lost.
  if (!state.soundInput.empty()) root["soundInput"] = QString::fromStdString(state.soundInput);
  std::string text = QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
  std::vector<const Disc*> discs;
  for (const auto& entry : state.discs) discs.push_back(&entry.second);
  FillArray(text, "units", ItemsText(Pointers(state.units), UnitObject, UnitKey, units_));
  FillArray(text, "discs", ItemsText(discs, DiscObject, DiscKey, discs_));
  FillArray(text, "robots", ItemsText(Pointers(state.robots), RobotWithAccessory, RobotKey, robots_));
  return text;
}

namespace {

// A state file's text split where its three arrays' items stand: the root
// with the arrays emptied, and each item's text from its "{" to its "}".
struct StateSpans {
  std::string root;
  // Views into the text given to SplitState, which must outlive them; the root is a copy of its
  // own.
  std::vector<std::string_view> units, discs, robots;

  // Null for other keys, whose arrays then stay in the root text and are read with it.
  std::vector<std::string_view>* ItemsOf(std::string_view key) {
    if (key == "units") return &units;
    if (key == "discs") return &discs;
    if (key == "robots") return &robots;
    return nullptr;
  }
};

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Between an array's items: an item first or after a comma, a comma after
// an item, the end first or after an item.
bool FollowsInArray(char c, char lastSign) {
  // The default turns away numbers, names and nested arrays standing directly in the array. A
  // comma before the end is refused too: in "[{},]" the ']' comes after ',' and not after '}'.
  switch (c) {
    case '{': return lastSign == '[' || lastSign == ',';
    case ',': return lastSign == '}';
    case ']': return lastSign == '[' || lastSign == '}';
    default: return false;
  }
}

// One pass over the text, minding strings. False when the three arrays are
// not each once an array of objects, comma-separated (such a text, written
// by hand, is read whole, which then tells what is wrong with it).
bool SplitState(std::string_view text, StateSpans& spans) {
  // Depth is 1 inside the root object, 2 inside one of its arrays and 3 inside an item. For the
  // part "units":[{"id":1}] the root receives everything up to and including '[', the view
  // {"id":1} goes to the units, and copying resumes at ']', so the root text reads "units":[]
  // there.
  int depth = 0;
  std::size_t stringStart = 0, copied = 0, itemStart = 0;
  std::string_view lastString;
  char lastSign = 0;  // the last character outside strings and blanks
  std::vector<std::string_view>* items = nullptr;
  bool seen[3] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) continue;
    if (c == '"') {
      // A text standing directly in the array is no object, so the split is given up.
      if (items && depth == 2) return false;
      stringStart = ++i;
      // A backslash takes the next character with it, so an escaped quote does not end the text.
      // The loop leaves `i` on the closing quote; running off the end means the text was never
      // closed.
      for (; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (i >= text.size()) return false;
      lastString = text.substr(stringStart, i - stringStart);
      lastSign = '"';
      continue;
    }
    if (items && depth == 2 && !FollowsInArray(c, lastSign)) return false;
    // Depth 1 and a colon just before mean the array is the value of one of the root's own keys,
    // and lastString is that key. An array of the same name deeper down, inside an item or another
    // object, is left alone.
    if (c == '[' && depth == 1 && lastSign == ':') {
      if (auto* array = spans.ItemsOf(lastString)) {
        bool& once = seen[array == &spans.units ? 0 : array == &spans.discs ? 1 : 2];
        // A key given twice would mix the items of two arrays, so the split is given up.
        if (once) return false;
        once = true;
        items = array;
        spans.root.append(text, copied, i + 1 - copied);
        copied = i + 1;
      }
    }
    if (c == '{' && items && depth == 2) itemStart = i;
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      // Brackets are counted, not matched by kind. A wrong pair within the root or an item is left
      // to the JSON parser, which later gets those pieces.
      if (--depth < 0) return false;
      if (items && depth == 2 && c == '}') items->push_back(text.substr(itemStart, i + 1 - itemStart));
      // The end of the array itself: from its ']' on, the text belongs to the root again.
      if (items && depth == 1 && c == ']') {
        items = nullptr;
        copied = i;
      }
    }
    lastSign = c;
  }
  // Brackets left open, as in a file cut short, give no usable split.
  if (depth != 0 || items) return false;
  spans.root.append(text, copied, text.size() - copied);
  return true;
}

// The items of one array: an item whose text was read last time is taken
// as read then, the others are parsed; `known` then holds this array's
// items. False when an item is not JSON.
template <class Item>
bool ItemsOf(const std::vector<std::string_view>& texts, Item (*fromValue)(const QJsonValue&),
             StateReader::Known<Item>& known, std::vector<Item>& items) {
  StateReader::Known<Item> now;
  for (const std::string_view text : texts) {
    std::string key(text);
    // The key is the item's whole text, so the slightest change in it, even in its blanks, means
    // parsing again. An item standing twice with the same text is parsed the second time, as the
    // first has taken the entry out.
    auto kept = known.extract(key);
    if (kept.empty()) {
      const QJsonDocument document =
          QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
      // Leaves `known` with some of its entries already taken out, and `items` half filled.
      // StateReader::Read clears the former and drops the latter.
      if (!document.isObject()) return false;
      items.push_back(fromValue(document.object()));
    } else {
      items.push_back(std::move(kept.mapped()));
    }
    // The map keeps a copy, since the item in `items` goes to the caller, who may change it.
    now.insert_or_assign(std::move(key), items.back());
  }
  known = std::move(now);
  return true;
}

// The root's own values.
void ReadRoot(const QJsonObject& root, BenchState& read) {
  // The counters start at 1 when missing, not at 0.
  read.nextDiscNumber = root["nextDiscNumber"].toInt(1);
  read.nextOperation = root["nextOperation"].toInt(1);
  read.nextSerial = U32(root["nextSerial"], 1, "next serial");
  read.shelf = TextsOf(root["shelf"]);
  read.soundInput = root["soundInput"].toString().toStdString();
}

// The slow way, for a text that could not be split or was refused. It parses everything in one
// piece and gives the caller the reason for a refusal. The result is built in `read` and moved at
// the end, so a failure leaves the state as it was.
bool ReadWhole(const std::string& text, BenchState& state, std::string* error) {
  QJsonObject root;
  if (!RootOf(text, kStateFormat, root, error)) return false;
  std::string problem;
  BenchState read;
  {
    const Checked checked(problem);
    ReadRoot(root, read);
    for (const QJsonValue& unit : root["units"].toArray()) read.units.push_back(UnitOf(unit));
    ReadDiscs(root["discs"], read.discs);
    for (const QJsonValue& robot : root["robots"].toArray()) read.robots.push_back(RobotOf(robot));
  }
  if (Refused(problem, error)) return false;
  state = std::move(read);
  return true;
}

}  // namespace

// Uses a fresh reader, so every item is parsed. Callers that read the state again and again save
// work by keeping a StateReader.
bool StateFromJson(const std::string& text, BenchState& state, std::string* error) {
  return StateReader().Read(text, state, error);
}

bool StateReader::Read(const std::string& text, BenchState& state, std::string* error) {
  StateSpans spans;
  QJsonObject root;
  std::string problem;
  BenchState read;
  // RootOf gets no error pointer because a failure here is not final: ReadWhole tries the text
  // again and writes the message. The emptied root must carry the right format and version before
  // an item is looked at.
  bool split = SplitState(text, spans) && RootOf(spans.root, kStateFormat, root, nullptr);
  std::vector<Disc> discs;
  if (split) {
    const Checked checked(problem);
    ReadRoot(root, read);
    // Stops at the first array that fails, which leaves the three maps at different stages; that
    // too is why they are all cleared below. Items taken from the maps skip the range checks,
    // which holds only because a refused reading leaves nothing in them.
    split = ItemsOf(spans.units, UnitOf, units_, read.units) && ItemsOf(spans.discs, DiscOf, discs_, discs) &&
            ItemsOf(spans.robots, RobotOf, robots_, read.robots);
  }
  if (!split || !problem.empty()) {
    // Items kept from a text that is refused would be taken as read next time.
    units_.clear();
    discs_.clear();
    robots_.clear();
    return ReadWhole(text, state, error);
  }
  // Discs come as a list and are filed by id here; as in ReadDiscs, the last of several with the
  // same id stays.
  for (Disc& disc : discs) read.discs[disc.id] = std::move(disc);
  state = std::move(read);
  return true;
}

std::string CatalogueToJson(const std::map<std::string, Disc>& discs,
                            const std::vector<std::string>& shelf) {
  const QJsonObject root{{"format", kCatalogueFormat},
                         {"version", 1},
                         {"discs", DiscList(discs)},
                         {"shelf", TextList(shelf)}};
  // Compact, on a single line, unlike the state file, which is indented.
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

bool CatalogueFromJson(const std::string& text, std::map<std::string, Disc>& discs,
                       std::vector<std::string>& shelf, std::string* error) {
  QJsonObject root;
  if (!RootOf(text, kCatalogueFormat, root, error)) return false;
  std::string problem;
  std::map<std::string, Disc> readDiscs;
  {
    const Checked checked(problem);
    ReadDiscs(root["discs"], readDiscs);
  }
  if (Refused(problem, error)) return false;
  // Both outputs are set only after the last possible refusal, so the caller never gets new discs
  // beside an old shelf. The shelf is plain text and needs no range check.
  discs = std::move(readDiscs);
  shelf = TextsOf(root["shelf"]);
  return true;
}

// Writes only the field that belongs to the kind of change, and the key alone tells the kind on
// reading. The compact form has no line breaks, and those inside texts are escaped, so one change
// always fits one line.
std::string CatalogueChangeToJson(const CatalogueChange& change) {
  QJsonObject line;
  switch (change.kind) {
    case CatalogueChange::Kind::kDisc: line["disc"] = DiscObject(change.disc); break;
    case CatalogueChange::Kind::kShelfAdd:
      line["shelfAdd"] = QString::fromStdString(change.id);
      break;
    case CatalogueChange::Kind::kShelfRemove:
      line["shelfRemove"] = QString::fromStdString(change.id);
      break;
    case CatalogueChange::Kind::kShelf: line["shelf"] = TextList(change.shelf); break;
  }
  return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
}

bool CatalogueChangeFromJson(const std::string& line, CatalogueChange& change,
                             std::string* error) {
  // A line that is not JSON, such as one cut off in the middle, gives an empty object, matches no
  // key below and ends as "not a catalogue change".
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
  const QJsonObject object = document.object();
  CatalogueChange read;
  std::string problem;
  if (object.contains("disc")) {
    // Only a disc has numbers that can be refused. In the other branches the problem stays empty
    // and the test at the end lets them through.
    const Checked checked(problem);
    read.kind = CatalogueChange::Kind::kDisc;
    read.disc = DiscOf(object["disc"]);
  } else if (object["shelfAdd"].isString()) {
    read.kind = CatalogueChange::Kind::kShelfAdd;
    read.id = object["shelfAdd"].toString().toStdString();
  } else if (object["shelfRemove"].isString()) {
    read.kind = CatalogueChange::Kind::kShelfRemove;
    read.id = object["shelfRemove"].toString().toStdString();
  } else if (object["shelf"].isArray()) {
    read.kind = CatalogueChange::Kind::kShelf;
    read.shelf = TextsOf(object["shelf"]);
  } else {
    if (error) *error = "not a catalogue change";
    return false;
  }
  if (Refused(problem, error)) return false;
  // The caller's change is replaced as a whole, so fields that do not belong to this kind hold
  // their defaults and nothing from an earlier line.
  change = std::move(read);
  return true;
}

std::string DiscToJson(const Disc& disc) {
  return QJsonDocument(DiscObject(disc)).toJson(QJsonDocument::Compact).toStdString();
}

bool DiscFromJson(const std::string& text, Disc& disc, std::string* error) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  // Without this test a text that is no object would read as a disc made of defaults and count as
  // a success.
  if (!document.isObject()) {
    if (error) *error = "not a disc description";
    return false;
  }
  std::string problem;
  Disc read;
  {
    const Checked checked(problem);
    read = DiscOf(document.object());
  }
  if (Refused(problem, error)) return false;
  // Reached only when nothing was refused; until then the caller's disc is untouched.
  disc = std::move(read);
  return true;
}

}  // namespace velto::bench
