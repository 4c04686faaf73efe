// The machine's default audio input through Qt Multimedia. The worker
// thread that records the live track opens it at its first question and
// lets its own events run each time it asks for what has arrived, so the
// device lives and is read on that thread alone.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>

#include "SoundInput.h"

namespace velto::qz {
namespace {

class DeviceSoundInput : public SoundInput {
public:
  bool Open() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;
    source_ = std::make_unique<QAudioSource>(device, format);
    io_ = source_->start();
    return io_ != nullptr && source_->error() == QAudio::NoError;
  }

  ~DeviceSoundInput() override {
    if (source_) source_->stop();
  }

  bool Receive(std::int64_t, std::vector<std::uint8_t>& pcm) override {
    if (!source_ && !Open()) return false;
    QEventLoop events;
    events.processEvents(QEventLoop::AllEvents);
    if (source_->error() != QAudio::NoError) return false;
    const QByteArray data = io_->readAll();
    // Only whole frames: a half frame waits for the rest.
    pending_.append(data);
    const qsizetype whole = pending_.size() - pending_.size() % kLiveBytesPerFrame;
    pcm.insert(pcm.end(), pending_.constData(), pending_.constData() + whole);
    pending_.remove(0, whole);
    return true;
  }

private:
  std::unique_ptr<QAudioSource> source_;
  QIODevice* io_ = nullptr;
  QByteArray pending_;
};

}  // namespace

std::unique_ptr<SoundInput> OpenDeviceSoundInput() {
  // Qt's audio needs an application object; a process without one has no input.
  if (!QCoreApplication::instance() || QMediaDevices::defaultAudioInput().isNull()) return nullptr;
  return std::make_unique<DeviceSoundInput>();
}

}  // namespace velto::qz
