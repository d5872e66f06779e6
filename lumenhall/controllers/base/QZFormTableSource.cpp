/*
 * Answers a one-section form table from the Shape given at construction: every section reports the
 * same row count and row, header and footer heights, and each header is a new grey band of the
 * header height. makeFormTable ties a table to one form object as both data source and delegate
 * and pins it to a root view.
 */
#include "controllers/base/QZFormTableSource.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

long QZFormTableSource::numberOfRowsInSection(ui::TableView&, long) { return shape_.rows; }

std::optional<double> QZFormTableSource::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return shape_.rowHeight;
}

std::optional<double> QZFormTableSource::heightForHeaderInSection(ui::TableView&, long) { return shape_.headerHeight; }

std::optional<double> QZFormTableSource::heightForFooterInSection(ui::TableView&, long) { return shape_.footerHeight; }

// A new band is made on each call, so a table never shares one header view between sections.
std::shared_ptr<ui::View> QZFormTableSource::viewForHeaderInSection(ui::TableView&, long) {
    return greyBand(shape_.headerHeight);
}

namespace {

const ui::Color kGrey = ui::Color::rgb(245, 245, 245);

}  // namespace

std::shared_ptr<ui::View> QZFormTableSource::greyBand(double height) {
    // The width is read from the main screen's bounds at the moment of the call, not from the
    // table.
    auto band = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().size.width, height));
    band->setBackgroundColor(kGrey);
    return band;
}

std::shared_ptr<ui::TableView> QZFormTableSource::makeFormTable(const std::shared_ptr<QZFormTableSource>& form,
                                                                const std::shared_ptr<ui::View>& root,
                                                                const std::string& identifier) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    table->setBackgroundColor(kGrey);
    // With scrolling off, the table shows only what fits in its frame, which the constraints below
    // make equal to root.
    table->setScrollEnabled(false);
    table->setAccessibilityIdentifier(identifier);
    // One form object answers both roles, so row counts and heights come from the same Shape.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(form));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(form));
    root->addSubview(table);
    // The constraints are made after addSubview, because pinning the edges to root needs the table
    // already inside root.
    table->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    return table;
}
