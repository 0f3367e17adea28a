/*
 * Tests the capture layer that reads QR codes from a simulated camera: a session joins a device
 * input to a metadata output, frames presented to the camera or held up from a PNG or JPEG file
 * are scanned while the session runs, and each frame with codes reaches the output's delegate as
 * one batch on the main queue. The fixture installs a fresh camera as the default video device and
 * builds sessions in the order input, output, requested types, delegate. Recorder stores each
 * batch's texts, and tests wait for a number of batches by pumping the manual clock. Also covered:
 * which inputs and outputs a session accepts, camera errors, the preview layer and the clamping of
 * code bounds.
 */
#include "platform/capture/CaptureSession.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureDeviceInput.h"
#include "platform/capture/CaptureMetadataOutput.h"
#include "platform/capture/CaptureVideoPreviewLayer.h"
#include "platform/capture/MetadataMachineReadableCodeObject.h"
#include "platform/capture/Picture.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/QrPicture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ::testing::UnorderedElementsAre;

// Wraps a test code picture's luminance pixels as a capture picture; a failed conversion throws,
// so the test fails there instead of presenting nothing.
av::Picture picture(const support::QrPicture& qr) {
    auto p = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    if (!p)
        throw std::runtime_error("bad test picture");
    return *p;
}

// Keeps every batch with the texts of its codes, and whether it came on the main thread.
class Recorder : public av::MetadataOutputObjectsDelegate {
public:
    void metadataOutput(const std::shared_ptr<av::CaptureMetadataOutput>& output,
                        const std::vector<std::shared_ptr<av::MetadataObject>>& objects,
                        const std::shared_ptr<av::CaptureConnection>& connection) override {
        std::vector<std::string> texts;
        for (const auto& o : objects) {
            EXPECT_EQ(o->type(), av::MetadataObjectType::qr);
            auto code = std::dynamic_pointer_cast<av::MetadataMachineReadableCodeObject>(o);
            texts.push_back(code && code->stringValue() ? *code->stringValue() : "<none>");
            EXPECT_GT(o->bounds().size.width, 0);
            EXPECT_LE(o->bounds().origin.x + o->bounds().size.width, 1.0);
        }
        batches.push_back(texts);
        onMain.push_back(fnd::RunLoop::isMainThread());
        EXPECT_EQ(connection->output(), output);
    }
    std::vector<std::vector<std::string>> batches;
    std::vector<bool> onMain;
};

class CaptureSessionTest : public support::ManualClockTest {
protected:
    // A new camera per test becomes the default video device, so the next test's SetUp replaces
    // whatever a test set, including nullptr.
    void SetUp() override {
        ManualClockTest::SetUp();
        camera = av::CaptureDevice::create();
        av::CaptureDevice::setDefaultVideoDevice(camera);
    }

    // A session reading QR codes from the default camera for `recorder`, on the main queue.
    std::shared_ptr<av::CaptureSession> qrSession() {
        // The input is added before the types are set, since requesting QR is refused while the
        // output has no camera input behind it, as the types test shows.
        auto session = av::CaptureSession::create();
        auto input = av::CaptureDeviceInput::create(av::CaptureDevice::defaultDevice(av::MediaType::video));
        EXPECT_TRUE(session->addInput(input));
        EXPECT_TRUE(session->addOutput(output));
        EXPECT_TRUE(output->setMetadataObjectTypes({av::MetadataObjectType::qr}));
        output->setMetadataObjectsDelegate(recorder, fnd::DispatchQueue::main());
        return session;
    }
    bool waitForBatches(std::size_t count) {
        // Returns what pumpUntil reports, true once the recorder holds at least count batches;
        // later batches may already be there, which tests check by index.
        return pumpUntil([&] { return recorder->batches.size() >= count; });
    }

    std::shared_ptr<av::CaptureDevice> camera;
    // Each test gets its own output and recorder; the recorder is held by a shared_ptr in the
    // fixture for the whole test.
    std::shared_ptr<av::CaptureMetadataOutput> output = av::CaptureMetadataOutput::create();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(CaptureSessionTest, ACodeHeldUpInAFileReachesTheDelegateOnTheMainThread) {
    // The file is written to the system temporary folder, first as PNG and then as JPEG, and held
    // up to the default camera.
    auto path = (std::filesystem::temp_directory_path() / "orvi-capture-held.png").string();
    ASSERT_TRUE(support::QrPicture::code(R"({"url":"http://10.0.0.7:8080"})").writePng(path));
    auto session = qrSession();
    session->startRunning();
    EXPECT_TRUE(session->isRunning());

    fnd::Error error;
    ASSERT_TRUE(av::CaptureDevice::holdUpPicture(path, &error)) << error.localizedDescription;
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_EQ(recorder->batches[0], std::vector<std::string>{R"({"url":"http://10.0.0.7:8080"})"});
    // Exactly one delivery so far, and it came on the main thread because the delegate's queue is
    // the main queue.
    EXPECT_EQ(recorder->onMain, std::vector<bool>{true});

    ASSERT_TRUE(support::QrPicture::code("from a JPEG").writeJpeg(path + ".jpg"));
    ASSERT_TRUE(av::CaptureDevice::holdUpPicture(path + ".jpg", &error)) << error.localizedDescription;
    ASSERT_TRUE(waitForBatches(2));
    EXPECT_EQ(recorder->batches[1], std::vector<std::string>{"from a JPEG"});
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".jpg");
}

TEST_F(CaptureSessionTest, EachFrameIsABatchOfEveryCodeInItAndFramesWithoutCodesSayNothing) {
    auto session = qrSession();
    session->startRunning();
    // The blank frame produces no batch, so four frames give three batches, and the same code in
    // two frames is reported twice.
    camera->present(picture(support::QrPicture::blank()));
    camera->present(picture(support::QrPicture::codes({"left", "right"})));
    camera->present(picture(support::QrPicture::code("same")));
    camera->present(picture(support::QrPicture::code("same")));
    ASSERT_TRUE(waitForBatches(3));
    // Frames are read in order, so the blank one would have come first.
    EXPECT_THAT(recorder->batches[0], UnorderedElementsAre("left", "right"));
    EXPECT_EQ(recorder->batches[1], std::vector<std::string>{"same"});
    EXPECT_EQ(recorder->batches[2], std::vector<std::string>{"same"});
}

TEST_F(CaptureSessionTest, ACodeOfRawBytesHasNoText) {
    auto session = qrSession();
    session->startRunning();
    camera->present(picture(support::QrPicture::binaryCode({0x00, 0x01, 0xff, 0x80, 0x10, 0x9f})));
    camera->present(picture(support::QrPicture::code("text")));
    ASSERT_TRUE(waitForBatches(2));
    EXPECT_EQ(recorder->batches[0], std::vector<std::string>{"<none>"});
    EXPECT_EQ(recorder->batches[1], std::vector<std::string>{"text"});
}

TEST_F(CaptureSessionTest, AStoppedSessionSeesNothingAndStartsWithThePictureInView) {
    auto session = qrSession();
    camera->present(picture(support::QrPicture::code("before start")));
    // Starting twice is allowed; the first batch is the picture that was already in view before
    // the start.
    session->startRunning();
    session->startRunning();
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_EQ(recorder->batches[0], std::vector<std::string>{"before start"});

    session->stopRunning();
    EXPECT_FALSE(session->isRunning());
    // The frame shown while stopped is taken away before the restart, so the restart cannot read
    // it and the second batch must be the frame presented afterwards.
    camera->present(picture(support::QrPicture::code("while stopped")));
    camera->takeAwayPicture();
    session->startRunning();
    camera->present(picture(support::QrPicture::code("after restart")));
    ASSERT_TRUE(waitForBatches(2));
    EXPECT_EQ(recorder->batches[1], std::vector<std::string>{"after restart"});
}

TEST_F(CaptureSessionTest, CodesOutsideThePictureCentreAndOnLargeFramesAreRead) {
    auto session = qrSession();
    session->startRunning();
    // The code is placed away from the centre of a frame larger than the code picture.
    camera->present(picture(support::QrPicture::code("corner", 160).placedOn(1280, 720, 1100, 540)));
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_EQ(recorder->batches[0], std::vector<std::string>{"corner"});
}

TEST_F(CaptureSessionTest, NothingIsReportedWithoutRequestedTypesOrToAReleasedDelegate) {
    auto session = qrSession();
    // With no types requested the first frame is not reported; the delegate swapped in next is
    // released before the second frame, so that frame reaches nobody, and recorder's first batch
    // must be the third frame.
    ASSERT_TRUE(output->setMetadataObjectTypes({}));
    session->startRunning();
    camera->present(picture(support::QrPicture::code("unwanted")));
    ASSERT_TRUE(output->setMetadataObjectTypes({av::MetadataObjectType::qr}));
    auto other = std::make_shared<Recorder>();
    output->setMetadataObjectsDelegate(other, fnd::DispatchQueue::main());
    other.reset();
    camera->present(picture(support::QrPicture::code("nobody listens")));
    output->setMetadataObjectsDelegate(recorder, fnd::DispatchQueue::main());
    camera->present(picture(support::QrPicture::code("wanted")));
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_EQ(recorder->batches[0], std::vector<std::string>{"wanted"});
}

TEST_F(CaptureSessionTest, TypesAreAvailableOnlyWithACameraAndInputsAndOutputsJoinOneSession) {
    auto session = av::CaptureSession::create();
    // Before any input the output offers no types, and asking for QR fails even after the output
    // joins the session.
    EXPECT_TRUE(output->availableMetadataObjectTypes().empty());
    ASSERT_TRUE(session->addOutput(output));
    EXPECT_FALSE(output->setMetadataObjectTypes({av::MetadataObjectType::qr}));

    auto input = av::CaptureDeviceInput::create(camera);
    ASSERT_TRUE(input);
    // A null input, the same input twice and a second input for the same camera are refused, as is
    // a second metadata output, and an input or output already in one session cannot join another.
    EXPECT_FALSE(session->canAddInput(nullptr));
    ASSERT_TRUE(session->addInput(input));
    EXPECT_FALSE(session->canAddInput(input));
    EXPECT_FALSE(session->canAddInput(av::CaptureDeviceInput::create(camera)));
    EXPECT_FALSE(av::CaptureSession::create()->canAddInput(input));
    EXPECT_FALSE(session->canAddOutput(av::CaptureMetadataOutput::create()));
    EXPECT_FALSE(av::CaptureSession::create()->canAddOutput(output));
    EXPECT_FALSE(session->canAddOutput(nullptr));

    auto available = output->availableMetadataObjectTypes();
    EXPECT_NE(std::find(available.begin(), available.end(), av::MetadataObjectType::qr), available.end());
    EXPECT_EQ(std::find(available.begin(), available.end(), av::MetadataObjectType::face), available.end());
    // A list holding any type that is not available is refused whole, leaving the requested types
    // empty, while QR alone is accepted.
    EXPECT_FALSE(output->setMetadataObjectTypes({av::MetadataObjectType::qr, av::MetadataObjectType::face}));
    EXPECT_TRUE(output->metadataObjectTypes().empty());
    EXPECT_TRUE(output->setMetadataObjectTypes({av::MetadataObjectType::qr}));
    EXPECT_EQ(output->metadataObjectTypes(), std::vector<av::MetadataObjectType>{av::MetadataObjectType::qr});
}

TEST_F(CaptureSessionTest, NoCameraAndABusyCameraGiveNoInput) {
    // An input error set on the camera makes input creation fail and report that error's code;
    // clearing it with nullopt makes creation succeed again.
    camera->setInputError(fnd::Error{"AVFoundationErrorDomain", -11814, "Cannot Record"});
    fnd::Error error;
    EXPECT_FALSE(av::CaptureDeviceInput::create(camera, &error));
    EXPECT_EQ(error.code, -11814);
    camera->setInputError(std::nullopt);
    EXPECT_TRUE(av::CaptureDeviceInput::create(camera));

    // With no default video device there is no input, and holding up a picture fails with the
    // no-camera message; audio has no default device either.
    av::CaptureDevice::setDefaultVideoDevice(nullptr);
    EXPECT_FALSE(av::CaptureDevice::defaultDevice(av::MediaType::video));
    EXPECT_FALSE(av::CaptureDeviceInput::create(nullptr, &error));
    EXPECT_FALSE(av::CaptureDevice::holdUpPicture("/nonexistent.png", &error));
    EXPECT_EQ(error.localizedDescription, "The device has no camera.");
    EXPECT_FALSE(av::CaptureDevice::defaultDevice(av::MediaType::audio));
}

TEST_F(CaptureSessionTest, ThePreviewLayerShowsTheRunningSessionsPicture) {
    auto layer = av::CaptureVideoPreviewLayer::create();
    // The layer defaults to aspect-fit gravity and shows a picture only while its session runs: a
    // frame presented before the start appears once the session starts, at its 8-pixel width, and
    // the frame set on the layer keeps its size.
    EXPECT_EQ(layer->videoGravity(), av::LayerVideoGravity::resizeAspect);
    EXPECT_FALSE(layer->currentPicture());
    auto session = qrSession();
    layer->setSession(session);
    layer->setFrame({{0, 0}, {320, 568}});
    camera->present(picture(support::QrPicture::blank(8, 8)));
    EXPECT_FALSE(layer->currentPicture());
    session->startRunning();
    ASSERT_TRUE(layer->currentPicture());
    EXPECT_EQ(layer->currentPicture()->width(), 8);
    EXPECT_EQ(layer->frame().size.width, 320);
}

// The reader may place a corner of a damaged code outside the picture (a fuzz finding); a code's bounds
// stay inside the frame.
TEST(CodeBoundsTest, ACodeWhoseCornerTheReaderPlacesOutsideThePictureHasBoundsInsideIt) {
    fnd::Error error;
    // The fixture JPEG sits under the source folder; readCodes is called on the picture directly
    // without a session, and every code found must have non-negative origin and size with its far
    // edges at most 1.0 in frame fractions.
    auto shot = av::Picture::fromFile(
        std::string(ORVI_SOURCE_DIR) + "/tests/platform/capture/fixtures/code-corner-outside.jpg", &error);
    ASSERT_TRUE(shot) << error.localizedDescription;
    const auto codes = av::CaptureMetadataOutput::readCodes(*shot, {av::MetadataObjectType::qr});
    ASSERT_FALSE(codes.empty());
    for (const auto& code : codes) {
        const auto b = code->bounds();
        EXPECT_GE(b.origin.x, 0);
        EXPECT_GE(b.origin.y, 0);
        EXPECT_GE(b.size.width, 0);
        EXPECT_GE(b.size.height, 0);
        EXPECT_LE(b.origin.x + b.size.width, 1.0);
        EXPECT_LE(b.origin.y + b.size.height, 1.0);
    }
}
