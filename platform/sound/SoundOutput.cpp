/*
 * Parses a wave into a format and a view of its samples, then plays that view through Qt's default
 * audio device. Parsing runs on the calling thread, while the Qt objects are made on the
 * application's thread, directly or through a queued call. The samples are not copied on the way,
 * so the caller's bytes must last until the playing ends. One pointer remembers the current
 * playing, and a new start deletes it first.
 */
#include "SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// The samples of a PCM wave and how to play them.
struct PcmWave {
    QAudioFormat format;
    std::span<const unsigned char> samples;
};

// Reads a little-endian number from its highest byte down: 44 AC 00 00 gives 0, 0, 0xAC, then
// 0xAC44, which is 44100. The caller makes sure that at + size lies within bytes.
std::uint32_t ReadWaveUint(std::span<const unsigned char> bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

bool HasWaveTag(std::span<const unsigned char> bytes, size_t at, std::string_view tag)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + at), 4) == tag;
}

// Samples of 8 bits are unsigned in a wave, wider ones signed. Other widths, such as 24, yield
// nothing, and the wave is refused.
std::optional<QAudioFormat::SampleFormat> PcmSampleFormat(std::uint32_t bitsPerSample)
{
    switch (bitsPerSample) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return QAudioFormat::Int32;
    default:
        return std::nullopt;
    }
}

// The "fmt " and "data" chunks of a RIFF WAVE file holding integer PCM; nothing for anything else. A data chunk
// longer than the file is cut to what is there.
std::optional<PcmWave> ParsePcmWave(std::span<const unsigned char> wave)
{
    constexpr size_t kRiffHeader = 12;
    constexpr size_t kChunkHeader = 8;
    constexpr size_t kPcmFormatSize = 16;
    if (wave.size() < kRiffHeader || !HasWaveTag(wave, 0, "RIFF") || !HasWaveTag(wave, 8, "WAVE"))
        return std::nullopt;
    std::optional<QAudioFormat> format;
    // at never passes the end of the wave here, otherwise the unsigned subtraction would wrap and
    // the loop would read beyond it.
    for (size_t at = kRiffHeader; wave.size() - at >= kChunkHeader;) {
        const size_t size = ReadWaveUint(wave, at + 4, 4);
        const size_t body = at + kChunkHeader;
        const size_t available = std::min(size, wave.size() - body);
        if (HasWaveTag(wave, at, "fmt ")) {
            // Format tag 1 is integer PCM.
            if (available < kPcmFormatSize || ReadWaveUint(wave, body, 2) != 1)
                return std::nullopt;
            const std::optional<QAudioFormat::SampleFormat> sampleFormat
                = PcmSampleFormat(ReadWaveUint(wave, body + 14, 2));
            const auto channels = static_cast<int>(ReadWaveUint(wave, body + 2, 2));
            const auto sampleRate = static_cast<int>(ReadWaveUint(wave, body + 4, 4));
            // A rate above the range of int turns negative in the cast and is refused here too.
            if (!sampleFormat || channels <= 0 || sampleRate <= 0)
                return std::nullopt;
            format.emplace();
            format->setSampleFormat(*sampleFormat);
            format->setChannelCount(channels);
            format->setSampleRate(sampleRate);
        } else if (HasWaveTag(wave, at, "data")) {
            // The format has to come before the samples; a data chunk met first ends the parse.
            if (!format)
                return std::nullopt;
            return PcmWave{*format, wave.subspan(body, available)};
        }
        // Chunks are padded to an even length.
        if (size > wave.size() - body)
            break;
        // With body 20 and size 5 the next chunk starts at 26. In a file of 25 bytes that lacks
        // the pad byte, this is past the end, hence the check below.
        at = body + size + (size & 1);
        if (at > wave.size())
            break;
    }
    return std::nullopt;
}

class CDeviceSoundOutput final : public ISoundOutput {
public:
    bool Play(std::span<const unsigned char> wave) override
    {
        QCoreApplication* application = QCoreApplication::instance();
        const std::optional<PcmWave> pcm = ParsePcmWave(wave);
        if (!application || !pcm)
            return false;
        // The toolkit's audio lives on the user-interface thread.
        if (QThread::currentThread() != application->thread()) {
            // The copy of pcm holds the format and the span only. True here means that the start
            // is queued; its own result reaches nobody.
            QMetaObject::invokeMethod(
                application, [this, pcm] { Start(*pcm); }, Qt::QueuedConnection);
            return true;
        }
        return Start(*pcm);
    }

private:
    bool Start(const PcmWave& pcm)
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(pcm.format))
            return false;
        // A new sound ends the one still playing.
        delete m_playing.data();
        // The playing belongs to the application, so that none outlives the toolkit.
        auto* playing = new QObject(QCoreApplication::instance());
        auto* buffer = new QBuffer(playing);
        // fromRawData wraps the samples without copying them.
        buffer->setData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(pcm.samples.data()), static_cast<qsizetype>(pcm.samples.size())));
        buffer->open(QIODevice::ReadOnly);
        auto* sink = new QAudioSink(device, pcm.format, playing);
        // The sink turns idle when the buffer runs out. It is a child of playing and is still
        // emitting this signal, so the deletion has to wait for the event loop.
        QObject::connect(sink, &QAudioSink::stateChanged, playing, [playing](QAudio::State state) {
            if (state == QAudio::IdleState || state == QAudio::StoppedState)
                playing->deleteLater();
        });
        sink->start(buffer);
        if (sink->error() != QAudio::NoError) {
            delete playing;
            return false;
        }
        m_playing = playing;
        return true;
    }

    // Used in Start alone, so on the application's thread. It becomes null when the playing
    // deletes itself, which makes the delete in Start harmless then.
    QPointer<QObject> m_playing;
};

} // namespace

ISoundOutput& DeviceSoundOutput()
{
    static CDeviceSoundOutput output;
    return output;
}
