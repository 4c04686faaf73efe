#pragma once
// The auto-loader accessory of a robot in the bench's state file (see BenchJson.h).

#include <QJsonObject>

#include "AutoLoaderModel.h"

namespace velto::bench {

QJsonObject AutoLoaderToJson(const AutoLoader& loader);
// Values out of range read as a fresh accessory's; `problem` names the first one.
AutoLoader AutoLoaderFromJson(const QJsonObject& o, std::string& problem);

}  // namespace velto::bench
