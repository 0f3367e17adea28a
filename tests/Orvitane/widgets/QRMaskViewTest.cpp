/*
 * Checks that QRMaskView masks its layer only once a square has been given to `mask`. Each cut is
 * a black shape layer with the even-odd fill rule and two subpaths: the square with rounded
 * corners, and a frame three times the view's size that reaches one view size past every edge.
 * Every later bounds change calls the overridable `mask` again with the stored square. That call
 * makes a new layer each time, and for equal bounds the path is the same.
 */
#include "Orvitane/QRMaskView.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

namespace {

using Sub = ui::BezierPath::SubPath;

// Empty when there is no mask, or when the mask is not a shape layer, because the dynamic cast
// then yields an empty pointer.
std::shared_ptr<ui::ShapeLayer> shapeMask(const QRMaskView& view) {
    return std::dynamic_pointer_cast<ui::ShapeLayer>(view.layer()->mask());
}

TEST(QRMaskViewTest, WithoutASquareThereIsNoMask) {
    auto view = QRMaskView::create({0, 0, 320, 568});
    EXPECT_FALSE(view->layer()->mask());
    view->setBounds({0, 0, 480, 320});
    // A bounds change alone never makes a mask while no square has been given.
    EXPECT_FALSE(view->layer()->mask());
}

TEST(QRMaskViewTest, SquareIsCutOutOfAFrameReachingPastTheView) {
    auto view = QRMaskView::create({0, 0, 320, 568});
    view->mask({60, 100, 200, 200});
    auto shape = shapeMask(*view);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->fillRule(), ui::FillRule::evenOdd);
    EXPECT_EQ(shape->fillColor(), ui::Color::black());
    // For bounds 320×568 the frame starts at (-320, -568) and is 3×320 = 960 wide and 3×568 = 1704
    // high.
    EXPECT_EQ(shape->path().subPaths(),
              (std::vector<Sub>{{{60, 100, 200, 200}, 20}, {{-320, -568, 960, 1704}, 0}}));
    // Dimmed around the square and in its rounded-off corners, see-through inside it.
    EXPECT_TRUE(shape->fills({10, 10}));
    // Just inside the square's corner but outside its rounded arc, so the point lies in the frame
    // alone and even-odd fills it.
    EXPECT_TRUE(shape->fills({61, 101}));
    EXPECT_FALSE(shape->fills({160, 200}));
    // Inside the straight left edge of the square, so the point lies in both subpaths and is left
    // clear.
    EXPECT_FALSE(shape->fills({70, 200}));
}

TEST(QRMaskViewTest, EveryBoundsSetRecutsTheSameSquare) {
    auto view = QRMaskView::create({0, 0, 320, 568});
    view->mask({60, 100, 200, 200});
    view->setBounds({0, 0, 480, 320});
    auto rotated = shapeMask(*view);
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->path().subPaths(),
              (std::vector<Sub>{{{60, 100, 200, 200}, 20}, {{-480, -320, 1440, 960}, 0}}));

    view->setBounds({0, 0, 480, 320});
    auto again = shapeMask(*view);
    ASSERT_TRUE(again);
    // Compared by pointer: the same bounds still give a fresh layer.
    EXPECT_NE(again, rotated);
    EXPECT_EQ(again->path(), rotated->path());
}

TEST(QRMaskViewTest, SquarePastTheEdgesIsUsedAsGiven) {
    auto view = QRMaskView::create({0, 0, 320, 568});
    view->mask({-40, 500, 400, 200});
    auto shape = shapeMask(*view);
    ASSERT_TRUE(shape);
    // The square is neither clipped nor moved to fit the view's bounds.
    EXPECT_EQ(shape->path().subPaths().front(), (Sub{{-40, 500, 400, 200}, 20}));
}

// A subclass's cut runs when the bounds change.
TEST(QRMaskViewTest, BoundsGoThroughTheOverridableCut) {
    class Counting : public QRMaskView {
    public:
        Counting() : QRMaskView({0, 0, 320, 568}) {}
        void mask(const ui::Rect& rect) override {
            ++cuts;
            QRMaskView::mask(rect);
        }
        int cuts = 0;
    };
    auto view = std::make_shared<Counting>();
    view->mask({60, 100, 200, 200});
    view->setBounds({0, 0, 320, 568});
    // One cut comes from the direct call and one from `setBounds` reaching the override.
    EXPECT_EQ(view->cuts, 2);
}

} // namespace
