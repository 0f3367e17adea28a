/*
 * Checks that table rows stretch to the table's width when the screen turns and turn back, and
 * that a sideways drag across a row selects nothing while a tap selects it. The controller has
 * three rows, each 150 points tall, and records the index of each selected row, so row 1 spans y
 * 150 to 300 and points at y 225 fall on it.
 */
#include "UiTest.h"

#include "platform/ui/Input.h"
#include "platform/ui/TableViewController.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Three tall rows that note which were chosen.
class Rows : public TableViewController {
public:
    static std::shared_ptr<Rows> create() { return std::shared_ptr<Rows>(new Rows); }
    // The section argument is ignored, so every section reports three rows.
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView&, const IndexPath&) override {
        return TableViewCell::create();
    }
    // A fixed 150 makes row n start at y = 150 × n, which is why row 1's frame begins at 150.
    std::optional<double> heightForRowAt(TableView&, const IndexPath&) override { return 150; }
    // Appends only the row index, so the test can compare selections as a plain list of ints.
    void didSelectRowAt(TableView&, const IndexPath& path) override { chosen.push_back(path.row); }
    std::vector<int> chosen;
};

class TableViewTest : public uitest::UiTest {};

} // namespace

TEST_F(TableViewTest, RowsFollowTheTablesWidthWhenTheScreenTurnsAndADragAcrossARowChoosesNothing) {
    auto rows = Rows::create();
    showWindow(rows);
    auto table = rows->tableView();
    // In portrait the row is 375 wide, the full screen width shown elsewhere in these tests.
    ASSERT_EQ(table->cellForRow({0, 1})->frame(), (Rect{0, 150, 375, 150}));

    Input::rotate(DeviceOrientation::landscapeLeft);
    // Moves the manual clock on so the turn has settled before the frame is read.
    advance(0.5);
    // In landscape the same row keeps its y and height but is 667 wide, and the content width
    // follows.
    EXPECT_EQ(table->cellForRow({0, 1})->frame(), (Rect{0, 150, 667, 150}));
    EXPECT_EQ(table->contentSize().width, 667);
    Input::rotate(DeviceOrientation::portrait);
    advance(0.5);
    EXPECT_EQ(table->cellForRow({0, 1})->frame(), (Rect{0, 150, 375, 150}));

    // A swipe that starts and ends on the same row is no tap on it; a tap is.
    ASSERT_TRUE(Input::drag({4, 225}, {260, 225}, 6));
    // The drag ran from x 4 to x 260 at y 225, all inside row 1, yet nothing was recorded.
    EXPECT_TRUE(rows->chosen.empty());
    ASSERT_TRUE(Input::tapAt({100, 225}));
    // The tap at y 225 hits row 1, the only entry.
    EXPECT_EQ(rows->chosen, std::vector<int>{1});
}
