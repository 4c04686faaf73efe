// Sounds, played without waiting: the library's own wave sounds (built into
// it as resources, ":/qzsub/sounds/<id>.wav") and wave files. One sound at
// a time; a sound already playing is never cut short.

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <cstdint>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"

#ifdef QZSUB_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace {

#ifdef QZSUB_HAVE_MULTIMEDIA
QSoundEffect* Effect(bool create) {
  static QSoundEffect* effect = nullptr;
  if (!effect && create) effect = new QSoundEffect;
  return effect;
}

bool HasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

bool Play(const QUrl& source) {
  QSoundEffect* effect = Effect(true);
  if (effect->isPlaying() || effect->status() == QSoundEffect::Loading) return false;
  effect->setSource(source);
  effect->play();
  return true;
}

void Stop() {
  if (QSoundEffect* effect = Effect(false)) effect->stop();
}
#else
bool HasAudioOutput() { return false; }
bool Play(const QUrl&) { return false; }
void Stop() {}
#endif

// Without an audio output the system's bell stands in for every sound.
int32_t Sound(const QString& path) {
  if (!velto::qzsub::CanShowWindows()) return 0;
  if (path.isEmpty()) {
    Stop();
    return 1;
  }
  if (!HasAudioOutput()) {
    QApplication::beep();
    return 1;
  }
  if (!QFileInfo(path).isFile()) return 0;
  const QUrl source = path.startsWith(':')
                          ? QUrl("qrc" + path)
                          : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  return Play(source) ? 1 : 0;
}

}  // namespace

int32_t SoundATune(int32_t id) {
  if (id == 0) return Sound({});
  return Sound(QString(":/qzsub/sounds/%1.wav").arg(id & 0xFFFF));
}

int32_t SoundAFile(const char* path) {
  return Sound(velto::qzsub::ToQString(velto::qzsub::TextArgument(path)));
}
