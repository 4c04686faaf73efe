#pragma once
// Merge fields of a disc face's text: "{c...}" copy counter, "{r...}" round
// counter, "{d}" date, "{t}" time, "{m...}" and "{e...}" a field of a CSV file
// by copy or by round. A field that cannot be resolved stays as typed;
// merging never fails a print.

#include <string>

namespace velto {

// The field forms the editor's field menu inserts, in menu order.
extern const char* const kMergeFieldForms[6];

// Replaces every recognised field. A relative CSV path is taken relative to
// csvFolder (the disc-face file's folder; empty: the working folder).
void MergeDiscFaceFields(std::string& text, int copy, int round,
                         const std::string& csvFolder = {});

}  // namespace velto
