/*
 * Turns an auto-loader accessory into a JSON object and back, so that its bins, live state and
 * faults can be kept in a file. Both directions spell the same keys, so a field added to the model
 * needs a line in each. Reading returns an accessory whatever the object holds: a missing key
 * gives an empty, zero or default value, and only a bad busy time or fault count is told through
 * `problem`.
 */
#include "AutoLoaderJson.h"

#include <QJsonArray>

#include <cmath>

namespace velto::bench {
namespace {

constexpr double kLongestMs = 9007199254740992.0;  // 2^53, as the rest of the state

QJsonArray Command(const std::array<std::uint8_t, 3>& command) {
  return {command[0], command[1], command[2]};
}

// Missing elements stay 0 and those past the third are ignored. Each number is cut to its low
// byte, so 260 reads as 4.
std::array<std::uint8_t, 3> CommandOf(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  std::array<std::uint8_t, 3> command{};
  for (int i = 0; i < 3 && i < array.size(); ++i) command[std::size_t(i)] = std::uint8_t(array[i].toInt() & 0xFF);
  return command;
}

QJsonArray Texts(const std::vector<std::string>& texts) {
  QJsonArray array;
  for (const std::string& text : texts) array.append(QString::fromStdString(text));
  return array;
}

std::vector<std::string> TextsOf(const QJsonValue& value) {
  std::vector<std::string> texts;
  for (const QJsonValue& text : value.toArray()) texts.push_back(text.toString().toStdString());
  return texts;
}

std::string S(const QJsonValue& value) { return value.toString().toStdString(); }

// Takes the text only when it is exactly one byte long in UTF-8; an empty, longer or non-ASCII
// text gives the fallback.
char Letter(const QJsonValue& value, char fallback) {
  const std::string text = S(value);
  return text.size() == 1 ? text[0] : fallback;
}

}  // namespace

QJsonObject AutoLoaderToJson(const AutoLoader& loader) {
  QJsonArray bins;
  for (const auto& bin : loader.bins) bins.append(Texts(bin));
  QJsonObject calibration;
  for (const auto& [place, value] : loader.calibration) calibration[QString::fromStdString(place)] = value;
  QJsonArray faults;
  for (const AutoLoaderFault& fault : loader.faults)
    faults.append(QJsonObject{{"kind", QString::fromStdString(fault.kind)}, {"times", fault.times}});
  return {{"bins", bins},
          {"calibration", calibration},
          {"publisherType", loader.publisherType},
          {"armAt", QString(QChar(loader.armAt))},
          {"picker", QString::fromStdString(loader.picker)},
          {"dropped", QString::fromStdString(loader.dropped)},
          {"lastCommand", loader.lastCommand},
          {"lastFrom", loader.lastFrom},
          {"lastTo", loader.lastTo},
          {"error", loader.error},
          {"paused", loader.paused},
          {"pending", Command(loader.pending)},
          {"busyUntilMs", static_cast<double>(loader.busyUntilMs)},
          {"failed", Command(loader.failed)},
          {"held", Command(loader.held)},
          {"faults", faults}};
}

AutoLoader AutoLoaderFromJson(const QJsonObject& o, std::string& problem) {
  AutoLoader loader;
  const QJsonArray bins = o["bins"].toArray();
  for (int i = 0; i < 4 && i < bins.size(); ++i) loader.bins[std::size_t(i)] = TextsOf(bins[i]);
  const QJsonObject calibration = o["calibration"].toObject();
  for (auto it = calibration.begin(); it != calibration.end(); ++it)
    loader.calibration[it.key().toStdString()] = it.value().toInt();
  loader.publisherType = o["publisherType"].toInt() & 0xFF;
  loader.armAt = Letter(o["armAt"], loader.armAt);
  loader.picker = S(o["picker"]);
  loader.dropped = S(o["dropped"]);
  loader.lastCommand = o["lastCommand"].toInt() & 0xFF;
  loader.lastFrom = o["lastFrom"].toInt() & 0xFF;
  loader.lastTo = o["lastTo"].toInt() & 0xFF;
  loader.error = o["error"].toInt() & 0xFF;
  loader.paused = o["paused"].toBool();
  loader.pending = CommandOf(o["pending"]);
  const double busy = o["busyUntilMs"].toDouble();
  // The range is checked before the cast because converting a double that int64 cannot hold is
  // undefined. A refused value leaves the fresh accessory's 0.
  if (!std::isfinite(busy) || std::fabs(busy) > kLongestMs) {
    if (problem.empty()) problem = "accessory busy time out of range";
  } else {
    loader.busyUntilMs = static_cast<std::int64_t>(busy);
  }
  loader.failed = CommandOf(o["failed"]);
  loader.held = CommandOf(o["held"]);
  for (const QJsonValue& value : o["faults"].toArray()) {
    const QJsonObject fault = value.toObject();
    // A missing count means one strike. 0 is kept, since it stands for a fault that holds until
    // removed; a negative count drops the whole fault.
    const int times = fault["times"].toInt(1);
    if (times < 0) {
      if (problem.empty()) problem = "accessory fault count out of range";
      continue;
    }
    loader.faults.push_back({S(fault["kind"]), times});
  }
  return loader;
}

}  // namespace velto::bench
