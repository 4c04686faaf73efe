#pragma once
// The version stamp of a deliverable. Linux binaries carry no version
// resource, so each of ours carries one text,
//
//   QZVERSIONINFO=major.minor.build.revision
//
// (four decimal numbers of 0 to 65535, ended by a NUL), which ReadFileInfo
// finds by reading the file. Stamp a binary once, in one of its source files:
//
//   QZ_VERSION_RESOURCE(1, 0, 0, 0)
//
// The arguments may be macros that expand to numbers (from the build).

#define QZ_VERSION_MARKER "QZVERSIONINFO="

#define QZ_VERSION_TEXT_(value) #value
#define QZ_VERSION_TEXT(value) QZ_VERSION_TEXT_(value)

// "used" keeps the text in the binary although no code reads it.
// clang-format off
#define QZ_VERSION_RESOURCE(major, minor, build, revision)                \
  __attribute__((used)) static const char qzVersionResource[] =           \
      QZ_VERSION_MARKER QZ_VERSION_TEXT(major) "." QZ_VERSION_TEXT(minor) \
      "." QZ_VERSION_TEXT(build) "." QZ_VERSION_TEXT(revision)
// clang-format on
