/*
 * Offers the computer's cameras as capture sources: one function lists their names, the other
 * opens the one at an index. An opened source feeds the camera through a capture session into a
 * video sink, whose frames are converted on the thread that delivers them and passed to the
 * caller's frame sink. The two threads share a small record holding the sink pointer and its lock;
 * Start and Stop switch delivery by setting and clearing that pointer. Format and white balance
 * choices travel as indexes into lists fixed at construction.
 */
#include "CameraDrivers.h"

#include "Unicode.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>
#include <mutex>
#include <utility>

namespace {

CString CameraText(const QString& text)
{
    return Utf8ToCString(text.toStdString());
}

// The frame's pixels as a 24-bit picture of the image library (rows bottom-up).
CaptureFrame ToCaptureFrame(const QVideoFrame& videoFrame)
{
    // BGR888 puts blue first in memory, the byte order the 24-bit picture takes, so rows can be
    // copied whole. A frame that cannot be turned into an image gives null, which the caller
    // drops.
    const QImage image = videoFrame.toImage().convertToFormat(QImage::Format_BGR888);
    if (image.isNull())
        return nullptr;
    auto picture = std::make_shared<CxImage>(static_cast<DWORD>(image.width()), static_cast<DWORD>(image.height()), 24);
    // Only the pixel bytes are copied, because QImage pads its rows to four bytes: a row 5 pixels
    // wide has 15 bytes of pixels in a line of 16.
    const auto rowBytes = static_cast<size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture->GetBits(static_cast<DWORD>(image.height() - 1 - y)), image.constScanLine(y), rowBytes);
    return picture;
}

struct WhiteBalanceChoice {
    QCamera::WhiteBalanceMode mode;
    const char16_t* name;
};

constexpr WhiteBalanceChoice kWhiteBalanceChoices[] = {
    {QCamera::WhiteBalanceAuto, u"自动白平衡"},
    {QCamera::WhiteBalanceSunlight, u"日光"},
    {QCamera::WhiteBalanceCloudy, u"阴天"},
    {QCamera::WhiteBalanceShade, u"阴影"},
    {QCamera::WhiteBalanceTungsten, u"钨丝灯"},
    {QCamera::WhiteBalanceFluorescent, u"荧光灯"},
    {QCamera::WhiteBalanceFlash, u"闪光灯"},
    {QCamera::WhiteBalanceSunset, u"日落"},
};

// The frame rate may come before the size: the sizes a device offers at several rates read apart.
CString FormatName(const QCameraFormat& format)
{
    CString name;
    // Adding one half before the cast rounds to the nearest whole rate: 29.97 becomes 30, where
    // the cast alone would give 29.
    name.Format(u"%d x %d, %d 帧/秒", format.resolution().width(), format.resolution().height(),
        static_cast<int>(format.maxFrameRate() + 0.5F));
    return name;
}

class CCameraSource final : public ICaptureSource {
public:
    explicit CCameraSource(const QCameraDevice& device) : m_camera(device), m_formats(device.videoFormats())
    {
        m_session.setCamera(&m_camera);
        m_session.setVideoSink(&m_videoSink);
        // Frames come on the multimedia backend's thread; they are converted there and handed on under the
        // lock that Stop takes, so none reaches the sink once Stop has returned.
        QObject::connect(
            &m_videoSink, &QVideoSink::videoFrameChanged, &m_videoSink,
            [delivery = m_delivery](const QVideoFrame& videoFrame) {
                // The lock is held through conversion and delivery, so Stop waits for a frame in
                // progress. The receiver must therefore not call Start or Stop from
                // OnCaptureFrame, as this thread already holds the mutex.
                const std::scoped_lock lock(delivery->lock);
                if (delivery->sink == nullptr)
                    return;
                if (CaptureFrame frame = ToCaptureFrame(videoFrame))
                    delivery->sink->OnCaptureFrame(std::move(frame));
            },
            Qt::DirectConnection);
        // Only supported modes are kept, so an index is a position in this list and not a mode
        // value: with auto and cloudy alone, index 1 is cloudy.
        for (const WhiteBalanceChoice& choice : kWhiteBalanceChoices) {
            if (m_camera.isWhiteBalanceModeSupported(choice.mode))
                m_whiteBalances.push_back(choice);
        }
        // A size that fits the dialog on every screen when the device offers it.
        for (const QCameraFormat& format : m_formats) {
            // The first match wins when the size is listed at several rates; with no match the
            // camera keeps its default format.
            if (format.resolution() == QSize(640, 480)) {
                m_camera.setCameraFormat(format);
                break;
            }
        }
    }

    ~CCameraSource() override { Stop(); }

    bool Start(ICaptureFrameSink& sink) override
    {
        {
            const std::scoped_lock lock(m_delivery->lock);
            // The sink is in place before the camera starts, so the first frame already has a
            // receiver.
            m_delivery->sink = &sink;
        }
        m_camera.start();
        if (m_camera.error() == QCamera::NoError)
            return true;
        // Clears the sink again, so a caller whose Start failed may destroy it.
        Stop();
        return false;
    }

    void Stop() override
    {
        // The camera is stopped before the lock is taken: were it held here, a stop that waits for
        // the delivering thread could deadlock with a frame waiting for the lock.
        m_camera.stop();
        const std::scoped_lock lock(m_delivery->lock);
        m_delivery->sink = nullptr;
    }

    CSize GetImageSize() const override
    {
        const QSize size = m_camera.cameraFormat().resolution();
        return {size.width(), size.height()};
    }

    CaptureChoices GetFormats() const override
    {
        CaptureChoices choices;
        for (int i = 0; i < m_formats.size(); ++i) {
            choices.names.push_back(FormatName(m_formats[i]));
            if (m_formats[i] == m_camera.cameraFormat())
                choices.current = i;
        }
        return choices;
    }

    bool SelectFormat(int index) override
    {
        if (index < 0 || index >= m_formats.size())
            return false;
        m_camera.setCameraFormat(m_formats[index]);
        return true;
    }

    // One choice only is none: the source dialog would have nothing to offer.
    CaptureChoices GetSources() const override
    {
        CaptureChoices choices;
        if (m_whiteBalances.size() < 2)
            return choices;
        for (size_t i = 0; i < m_whiteBalances.size(); ++i) {
            choices.names.emplace_back(m_whiteBalances[i].name);
            if (m_whiteBalances[i].mode == m_camera.whiteBalanceMode())
                choices.current = static_cast<int>(i);
        }
        return choices;
    }

    bool SelectSource(int index) override
    {
        if (m_whiteBalances.size() < 2 || index < 0 || index >= static_cast<int>(m_whiteBalances.size()))
            return false;
        m_camera.setWhiteBalanceMode(m_whiteBalances[static_cast<size_t>(index)].mode);
        return true;
    }

private:
    struct Delivery {
        std::mutex lock;
        ICaptureFrameSink* sink = nullptr;
    };

    // Shared with the connection, which the sink's destruction disconnects only after the session has stopped.
    std::shared_ptr<Delivery> m_delivery = std::make_shared<Delivery>();
    // Declared before the session and the video sink, so it is destroyed after both of them.
    QCamera m_camera;
    QList<QCameraFormat> m_formats;
    std::vector<WhiteBalanceChoice> m_whiteBalances;
    QMediaCaptureSession m_session;
    QVideoSink m_videoSink;
};

} // namespace

std::vector<CString> GetCameraDescriptions()
{
    std::vector<CString> descriptions;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        descriptions.push_back(CameraText(device.description()));
    return descriptions;
}

std::unique_ptr<ICaptureSource> OpenCamera(int index)
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size())
        return nullptr;
    return std::make_unique<CCameraSource>(devices[index]);
}
