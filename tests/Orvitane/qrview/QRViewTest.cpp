/*
 * Tests the QR scanner view against a fake camera and a manual clock. Each test builds a
 * ProbedQRView, gives it a RecordingDelegate, presents pictures to the default video device, and
 * pumps the clock until the delegate has seen enough codes. RecordingDelegate counts failure and
 * stop callbacks, keeps each decoded string, and notes how many "QRView" log lines existed at each
 * success, so the tests can pin the order of the delegate call and the log line. ProbedQRView
 * makes the session accessors public and counts setSession calls, which lets a test tell a kept
 * session from a rebuilt one. SetUp installs the camera before any view exists, because a view
 * without a default device builds no session.
 */
#include "Orvitane/QRView.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/capture/MetadataMachineReadableCodeObject.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/LogStore.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

namespace {

using Method = QRViewDelegate::Method;

// Turns a generated code into a luminance picture the fake camera can present. If the conversion
// fails it throws, so the test errors instead of silently showing the camera nothing.
av::Picture picture(const support::QrPicture& qr) {
    auto p = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    if (!p)
        throw std::runtime_error("bad test picture");
    return *p;
}

// Records every call; answers respondsTo only for the methods it was told it implements.
class RecordingDelegate : public QRViewDelegate {
public:
    // By default all three methods are implemented. Passing an empty list gives a delegate whose
    // respondsTo refuses every method, which checks that the view asks before calling.
    explicit RecordingDelegate(std::vector<Method> implemented = {Method::qrScanningFailed,
                                                                  Method::qrScanningSucceeded,
                                                                  Method::qrScanningStopped})
        : implemented(std::move(implemented)) {}

    bool respondsTo(Method method) const override {
        return std::find(implemented.begin(), implemented.end(), method) != implemented.end();
    }
    void qrScanningFailed() override { ++failed; }
    // A missing code is recorded as "<absent>". onMain stays true only while every call arrives on
    // the main thread. logLinesBefore keeps the QRView log count at the moment of each call, so
    // {0, 1, 2} over three codes shows each line is logged after the delegate returns.
    void qrScanningSucceeded(const std::optional<std::string>& code) override {
        codes.push_back(code.value_or("<absent>"));
        onMain = onMain && fnd::RunLoop::isMainThread();
        logLinesBefore.push_back(qrLogLines().size());
    }
    void qrScanningStopped() override { ++stopped; }

    // Collects the messages of every "QRView" log entry and checks along the way that each one was
    // logged at the default level.
    static std::vector<std::string> qrLogLines() {
        std::vector<std::string> lines;
        for (const auto& e : oslog::LogStore::entries())
            if (e.category == "QRView") {
                EXPECT_EQ(e.level, oslog::Level::defaultLevel);
                lines.push_back(e.message);
            }
        return lines;
    }

    std::vector<Method> implemented;
    // Counts of qrScanningFailed and qrScanningStopped calls, compared against exact numbers by
    // the tests.
    int failed = 0;
    int stopped = 0;
    std::vector<std::string> codes;
    std::vector<std::size_t> logLinesBefore;
    bool onMain = true;
};

// Shows the session, through the overridable accessors.
class ProbedQRView : public QRView {
public:
    // Setup runs here, so a session built by setup passes through setSession and is counted from
    // the start.
    static std::shared_ptr<ProbedQRView> create(ui::Rect frame) {
        auto view = std::shared_ptr<ProbedQRView>(new ProbedQRView(frame));
        view->setup();
        return view;
    }
    std::shared_ptr<av::CaptureSession> session() const override { return QRView::session(); }
    // A failed-input session must stay at one here across repeated setups, which shows it is kept
    // rather than replaced.
    void setSession(std::shared_ptr<av::CaptureSession> session) override {
        ++sessionsSet;
        QRView::setSession(std::move(session));
    }
    int sessionsSet = 0;

private:
    using QRView::QRView;
};

class QRViewTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        oslog::LogStore::clear();
        av::CaptureDevice::setDefaultVideoDevice(camera);
    }

    // The delegate is attached only after create, so a failure found while the view is made can
    // only reach it through the deferred report.
    std::shared_ptr<ProbedQRView> scanner(ui::Rect frame = {{0, 0}, {320, 568}}) {
        auto view = ProbedQRView::create(frame);
        view->setDelegate(delegate);
        return view;
    }
    // Advances the manual clock until at least count codes have arrived and returns pumpUntil's
    // result, so false means they never came.
    bool waitForCodes(std::size_t count) {
        return pumpUntil([&] { return delegate->codes.size() >= count; });
    }

    support::TempContainer container{ORVI_RESOURCES_DIR};
    std::shared_ptr<av::CaptureDevice> camera = av::CaptureDevice::create();
    // Shared by every view made through scanner() in one test, so codes from several views land in
    // one list.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

} // namespace

TEST_F(QRViewTest, EveryFrameWithACodeReachesTheDelegateOnTheMainThreadThenOneLogLine) {
    auto view = scanner();
    view->startScanning();
    const std::string payload = R"({"url":"http://192.168.1.20:8080"})";
    // The same payload is presented twice. Both copies must arrive, so the view drops no repeats.
    camera->present(picture(support::QrPicture::code(payload)));
    camera->present(picture(support::QrPicture::code(payload)));
    // Far from the centre, where the overlay's cut-out would be.
    camera->present(picture(support::QrPicture::code("corner", 120).placedOn(1280, 720, 0, 600)));
    ASSERT_TRUE(waitForCodes(3));
    EXPECT_EQ(delegate->codes, (std::vector<std::string>{payload, payload, "corner"}));
    EXPECT_TRUE(delegate->onMain);
    // When the first call is made no line has been logged yet, and when the second is made one
    // line exists. So each line is written after its delegate call, not before.
    EXPECT_EQ(delegate->logLinesBefore, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(RecordingDelegate::qrLogLines(), (std::vector<std::string>{payload, payload, "corner"}));
    EXPECT_EQ(delegate->failed, 0);
}

// Only the first object of a batch is looked at. An empty batch, a face first, or a code without
// text first are ignored even when a readable code follows. With two readable codes only "first"
// is reported.
TEST_F(QRViewTest, OnlyABatchWhoseFirstObjectIsAReadableCodeCounts) {
    auto view = scanner();
    auto code = [](std::optional<std::string> text) {
        return av::MetadataMachineReadableCodeObject::create(av::MetadataObjectType::qr, std::move(text));
    };
    const std::vector<std::vector<std::shared_ptr<av::MetadataObject>>> ignored = {
        {},
        {av::MetadataObject::create(av::MetadataObjectType::face), code("later")},
        {code(std::nullopt), code("later")},
    };
    for (const auto& batch : ignored)
        view->metadataOutput(nullptr, batch, nullptr);
    EXPECT_TRUE(delegate->codes.empty());
    EXPECT_TRUE(RecordingDelegate::qrLogLines().empty());

    view->metadataOutput(nullptr, {code("first"), code("second")}, nullptr);
    EXPECT_EQ(delegate->codes, std::vector<std::string>{"first"});
    EXPECT_EQ(RecordingDelegate::qrLogLines(), std::vector<std::string>{"first"});

    // From the camera: a frame whose code holds raw bytes is ignored.
    view->startScanning();
    // If the raw-bytes frame produced a code, a second code would arrive before "next frame" and
    // the expected list would not match.
    camera->present(picture(support::QrPicture::binaryCode({0x00, 0xff, 0x80})));
    camera->present(picture(support::QrPicture::code("next frame")));
    ASSERT_TRUE(waitForCodes(2));
    EXPECT_EQ(delegate->codes, (std::vector<std::string>{"first", "next frame"}));
}

TEST_F(QRViewTest, WithoutACameraThereIsNoSessionAndEverySetupTriesAndReportsAgain) {
    av::CaptureDevice::setDefaultVideoDevice(nullptr);
    auto view = scanner();
    // Found while the view was made, before it had a delegate: told to the delegate of the next turn.
    EXPECT_EQ(delegate->failed, 0);
    EXPECT_FALSE(view->session());
    pump();
    // The pump delivers the failure found at construction, once.
    EXPECT_EQ(delegate->failed, 1);
    // With a delegate set, each explicit setup looks for a camera again and reports at once: 1 + 2
    // = 3 failures.
    view->setup();
    view->setup();
    EXPECT_EQ(delegate->failed, 3);
    EXPECT_FALSE(view->session());
    // A view gone before its report is due tells no one.
    ProbedQRView::create({});
    pump();
    // Start with no session has no effect, yet stop still reports to the delegate.
    view->startScanning();
    view->stopScanning();
    EXPECT_EQ(delegate->stopped, 1);

    // A camera that turns up later is taken at the next setup.
    av::CaptureDevice::setDefaultVideoDevice(camera);
    view->setup();
    // The count stays at 3 because this setup found the camera and built a session.
    EXPECT_EQ(delegate->failed, 3);
    ASSERT_TRUE(view->session());
    view->startScanning();
    camera->present(picture(support::QrPicture::code("found")));
    ASSERT_TRUE(waitForCodes(1));
    EXPECT_EQ(delegate->codes, std::vector<std::string>{"found"});
}

TEST_F(QRViewTest, AnInputThatCannotBeMadeLeavesASessionThatIsNeverRebuilt) {
    camera->setInputError(fnd::Error{"AVFoundationErrorDomain", -11814, "Cannot Record"});
    auto view = ProbedQRView::create({{0, 0}, {320, 568}});
    // With an input error the session is still built, but it has no inputs and is not attached to
    // the preview layer.
    auto failedSession = view->session();
    ASSERT_TRUE(failedSession);
    EXPECT_TRUE(failedSession->inputs().empty());
    EXPECT_FALSE(view->layer()->session());

    view->setDelegate(delegate);
    // The delegate came after construction, so the failure arrives only with this pump.
    pump();
    EXPECT_EQ(delegate->failed, 1);
    camera->setInputError(std::nullopt);
    // After the error is cleared, two setups keep the same input-less session. They report nothing
    // new and call setSession no more.
    view->setup();
    view->setup();
    EXPECT_EQ(view->session(), failedSession);
    EXPECT_EQ(view->sessionsSet, 1);
    EXPECT_EQ(delegate->failed, 1);

    view->startScanning();
    // The session without inputs still starts; stopping still reports to the delegate.
    EXPECT_TRUE(failedSession->isRunning());
    camera->present(picture(support::QrPicture::code("unseen")));
    view->stopScanning();
    EXPECT_EQ(delegate->stopped, 1);
}

TEST_F(QRViewTest, AnInputErrorFoundWithADelegateIsReported) {
    auto view = scanner();
    camera->setInputError(fnd::Error{"AVFoundationErrorDomain", -11814, "Cannot Record"});
    // Called directly with a delegate present, the failure is reported at once, without a pump.
    view->createAvSession();
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_TRUE(view->session()->inputs().empty());
}

TEST_F(QRViewTest, StartAndStopMoveTheSessionAndEveryStopIsReported) {
    auto view = scanner();
    auto session = view->session();
    ASSERT_TRUE(session);
    EXPECT_EQ(view->layer()->session(), session);
    // The one output asks only for QR metadata and calls back on the main queue, which is what
    // makes the delegate calls main-thread.
    EXPECT_EQ(session->outputs().at(0)->metadataObjectTypes(),
              std::vector<av::MetadataObjectType>{av::MetadataObjectType::qr});
    EXPECT_EQ(session->outputs().at(0)->metadataObjectsCallbackQueue(), fnd::DispatchQueue::main());

    // A repeated start leaves the session running. Every stop is reported, even one on a session
    // already stopped, so two stops give 2.
    view->startScanning();
    view->startScanning();
    EXPECT_TRUE(session->isRunning());
    view->stopScanning();
    view->stopScanning();
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(delegate->stopped, 2);

    // Stopped: the code in view is not read until scanning starts again, and then it is.
    camera->present(picture(support::QrPicture::code("held up")));
    view->startScanning();
    ASSERT_TRUE(waitForCodes(1));
    EXPECT_EQ(delegate->codes, std::vector<std::string>{"held up"});
}

TEST_F(QRViewTest, AViewGoneWhileItsSessionReadsAFrameTellsNoOne) {
    auto view = scanner();
    view->startScanning();
    camera->present(picture(support::QrPicture::code("too late")));
    // The view is dropped before any pump, so its pending read must not reach the shared delegate.
    view.reset();
    // After the picture is taken away, only the second view's "in time" frame can produce a code.
    camera->takeAwayPicture();
    auto other = scanner();
    other->startScanning();
    camera->present(picture(support::QrPicture::code("in time")));
    ASSERT_TRUE(waitForCodes(1));
    EXPECT_EQ(delegate->codes, std::vector<std::string>{"in time"});
}

TEST_F(QRViewTest, DelegatesWithoutTheMethodsNoDelegateAndAReleasedOneAreSkipped) {
    auto silent = std::make_shared<RecordingDelegate>(std::vector<Method>{});
    auto withoutDelegate = ProbedQRView::create({{0, 0}, {320, 568}});
    auto withSilent = ProbedQRView::create({{0, 0}, {320, 568}});
    withSilent->setDelegate(silent);
    auto released = std::make_shared<RecordingDelegate>();
    auto withReleased = ProbedQRView::create({{0, 0}, {320, 568}});
    withReleased->setDelegate(released);
    // The view still refers to this delegate, but no test reference to it remains.
    released.reset();
    // The same steps told to a delegate that implements the methods: the silence of the others is
    // the skipping, not steps that report nothing.
    auto full = std::make_shared<RecordingDelegate>();
    auto withFull = ProbedQRView::create({{0, 0}, {320, 568}});
    withFull->setDelegate(full);

    // Each view gets one start, one readable code and one stop.
    for (const auto& view : {withoutDelegate, withSilent, withReleased, withFull}) {
        view->startScanning();
        view->metadataOutput(
            nullptr, {av::MetadataMachineReadableCodeObject::create(av::MetadataObjectType::qr, "code")},
            nullptr);
        view->stopScanning();
    }
    // Both ways of failing to build a session.
    camera->setInputError(fnd::Error{"AVFoundationErrorDomain", -11814, "Cannot Record"});
    // The input error fails the session once for each view. After the camera is removed, each view
    // fails again: two failures for full.
    withSilent->createAvSession();
    withFull->createAvSession();
    av::CaptureDevice::setDefaultVideoDevice(nullptr);
    withSilent->createAvSession();
    withFull->createAvSession();
    // A view with no delegate and no camera has no one to report to.
    withoutDelegate->setup();
    // The deferred report from construction finds a delegate that implements none of the methods,
    // so the pump tells no one.
    ProbedQRView::create({})->setDelegate(silent);
    pump();
    // Failing because there is no camera leaves a view without a session, unlike the input-error
    // case.
    EXPECT_FALSE(withSilent->session());

    EXPECT_EQ(silent->failed + silent->stopped, 0);
    EXPECT_TRUE(silent->codes.empty());
    EXPECT_EQ(full->codes, std::vector<std::string>{"code"});
    EXPECT_EQ(full->stopped, 1);
    EXPECT_EQ(full->failed, 2);
    // The code is still logged, whoever listens.
    EXPECT_EQ(RecordingDelegate::qrLogLines().size(), 4u);
}

TEST_F(QRViewTest, ThePreviewFillsTheViewAndItsMaskFollowsTheBounds) {
    auto view = scanner();
    EXPECT_EQ(view->layer()->videoGravity(), av::LayerVideoGravity::resizeAspectFill);
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view->layer()->mask());
    ASSERT_TRUE(mask);
    // The mask covers three times the bounds, starting one width and height up and left: 320 x 568
    // gives origin (-320, -568) and size (960, 1704).
    EXPECT_EQ(mask->path(), ui::BezierPath::rect({{-320, -568}, {960, 1704}}));

    view->setFrame({{0, 0}, {568, 320}});
    // Setup after a resize builds a new mask for 568 x 320. It does not rebuild the session, so
    // sessionsSet stays 1.
    view->setup();
    auto rotated = std::dynamic_pointer_cast<ui::ShapeLayer>(view->layer()->mask());
    ASSERT_TRUE(rotated);
    EXPECT_NE(rotated, mask);
    EXPECT_EQ(rotated->path(), ui::BezierPath::rect({{-568, -320}, {1704, 960}}));
    EXPECT_EQ(view->sessionsSet, 1);
}

TEST_F(QRViewTest, StoryboardsMakeTheViewByNameWithItsFrameAndSession) {
    // Registration lets the class registry make "QRView" from coder data. The frame comes from the
    // JSON, and a session is attached to the layer as part of creation.
    QRView::registerClass();
    auto object = ui::ClassRegistry::shared().instantiate(
        "QRView", ui::Coder(nlohmann::json{{"frame", {0, 0, 375, 667}}}));
    auto view = std::dynamic_pointer_cast<QRView>(object);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame().size.width, 375);
    EXPECT_TRUE(view->layer()->session());
    EXPECT_TRUE(view->isKindOf("View"));
}
