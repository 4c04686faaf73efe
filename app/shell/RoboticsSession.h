#pragma once
// The program's connection to the robotics interface, as the parts that
// rebuild the drive table see it. The robotics step implements it; without a
// robotics interface the program has none, and a rescan only scans.

namespace velto {

class DriveTable;

class RoboticsSession {
public:
  virtual ~RoboticsSession() = default;

  // A robot was reported when the interface was last started.
  virtual bool Connected() const = 0;
  // Ends the interface and keeps the robot state it hands back.
  virtual void End() = 0;
  // Starts the interface again for a rebuilt drive table, as at start-up but
  // without an instance prefix in the title: hands over the recorder list
  // and reads the recorder map into the drives. The main window's caption and
  // the log stay as they are. True when a robot answered.
  virtual bool Restart(DriveTable& table) = 0;
};

}  // namespace velto
