/*
 * Lists the fields of a job record and of its track entries in the order in which a job file holds
 * them, and offers a reset of a record and a test for track image names. The two layouts are built
 * from member pointers on first use and shared afterwards; the track layout is nested in the job
 * layout. Their call order is the file format, so moving, adding or dropping a call changes how
 * existing files are read.
 */
#include "JobRecord.h"

#include <algorithm>
#include <cctype>

namespace velto {

const RecordLayout<TrackEntry>& TrackEntryLayout() {
  // A track is five 32-bit numbers and six texts. The job layout repeats this for the 99 slots of
  // Tracks, so one more 32-bit field here would lengthen a record by 99 x 4 = 396 bytes.
  static const auto layout = RecordLayout<TrackEntry>()
                                 .Path(&TrackEntry::SourcePath)
                                 .Text(&TrackEntry::Description)
                                 .Int32(&TrackEntry::TrackKind)
                                 .Text(&TrackEntry::Isrc)
                                 .Int32(&TrackEntry::Pregap)
                                 .Int32(&TrackEntry::Length)
                                 .Text(&TrackEntry::CdText)
                                 .Int32(&TrackEntry::VcdDuration)
                                 .Int32(&TrackEntry::SourceStart)
                                 .Text(&TrackEntry::SourceDiscId)
                                 .Text(&TrackEntry::Reserved);
  return layout;
}

const RecordLayout<JobRecord>& JobRecordLayout() {
  using R = JobRecord;
  // The two holes have no member behind them. They follow runs of 16-bit fields that are odd in
  // number, three after ImagePath and the lone PreEmphasis, where a 32-bit field comes next.
  static const auto layout = RecordLayout<R>()
                                 .UInt32(&R::Magic)
                                 .Int32(&R::Kind)
                                 .Int32(&R::Reader)
                                 .Int32(&R::RecorderCount)
                                 .Int32s(&R::Recorders)
                                 .Int32(&R::CdRecordType)
                                 .Int32(&R::CdMode)
                                 .Path(&R::ImagePath)
                                 .Int16(&R::IsTrackImage)
                                 .Int16(&R::PostGapCheck)
                                 .Int16(&R::CopyViaHardDisk)
                                 .Hole()
                                 .UInt32(&R::BlockSize)
                                 .Int32(&R::StreamBinMode)
                                 .Int32(&R::MultiSession)
                                 .Int32(&R::ReplaceIfNewer)
                                 .Int32(&R::CdFileSystem)
                                 .Int32(&R::FileDates)
                                 .Int32(&R::CacheThreshold)
                                 .Text(&R::VolumeLabel)
                                 .Text(&R::Publisher)
                                 .Text(&R::DataPreparer)
                                 .Text(&R::ApplicationId)
                                 .Texts(&R::ReservedTexts1)
                                 .Text(&R::Upc)
                                 .Int16(&R::PreEmphasis)
                                 .Hole()
                                 .Int32(&R::Copies)
                                 .Int32(&R::WriteSpeed)
                                 .Int32(&R::Action)
                                 .Int32(&R::VerifyEvery)
                                 .Path(&R::ServerFolder)
                                 .Int32(&R::EntryCount)
                                 .Path(&R::EntryList)
                                 .Int32(&R::TrackCount)
                                 .Records(&R::Tracks, TrackEntryLayout())
                                 .Text(&R::DiscCdText)
                                 .Path(&R::DiscFacePath)
                                 .Int32(&R::WindowState)
                                 .Int32(&R::RobotSet)
                                 .Int32(&R::PrintEnabled)
                                 .Int32(&R::ReadSpeed)
                                 .Reserved(&R::Reserved1)
                                 .Int32(&R::DdcdRecordType)
                                 .Int32(&R::DdcdFileSystem)
                                 .Int32(&R::DvdRecordType)
                                 .Int32(&R::DvdFileSystem)
                                 .Reserved(&R::Reserved2)
                                 .Texts(&R::ReservedTexts2)
                                 .UInt32(&R::EndMagic);
  return layout;
}

void ApplyJobDefaults(JobRecord& record) {
  // Start from a fresh record's values, then give back what a reset keeps.
  JobRecord fresh;
  // Whatever is not carried over in these lines falls back to its default, so a new field is reset
  // unless it is added here. TrackCount, for one, becomes 0 while the entries of Tracks stay.
  fresh.ReservedTexts1 = std::move(record.ReservedTexts1);
  fresh.Tracks = std::move(record.Tracks);
  fresh.WindowState = record.WindowState;
  fresh.Reserved1 = record.Reserved1;
  fresh.Reserved2 = record.Reserved2;
  fresh.ReservedTexts2 = std::move(record.ReservedTexts2);
  // Until this assignment the texts moved out of the record have unspecified content; it gives the
  // record a complete set of values again.
  record = std::move(fresh);
}

bool IsTrackImageName(const std::string& path) {
  std::string lower = path;
  // The unsigned char parameter matters: std::tolower is undefined for most negative values, which
  // bytes above 127 have where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* extension : {".iso", ".ima", ".img", ".udi", ".image"}) {
    const std::string ext(extension);
    // The length test comes first because sizes are unsigned: for "img" against ".img", 3 - 4
    // would wrap round. "Disc.ISO" passes, as its last four characters start at 8 - 4 = 4.
    if (lower.size() >= ext.size() &&
        lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
      return true;
  }
  return false;
}

}  // namespace velto
