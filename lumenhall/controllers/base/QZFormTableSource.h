#pragma once

// The table of a one-section form screen: a fixed number of rows of one
// height between a header band and a footer. The screen gives the sizes once
// and answers its cells and footer; the header is a band of the form's grey
// as wide as the screen unless the screen draws its own. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"

class QZFormTableSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    struct Shape {
        long rows;
        double rowHeight;
        double headerHeight;
        double footerHeight;
    };

    const Shape& formShape() const { return shape_; }

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;

    // A band of the form's grey (245, 245, 245), screen-wide and `height` high.
    static std::shared_ptr<ui::View> greyBand(double height);
    // A plain table in the form's grey that does not scroll, identified as
    // `identifier`, answered by `form` and filling `root`.
    static std::shared_ptr<ui::TableView> makeFormTable(const std::shared_ptr<QZFormTableSource>& form,
                                                        const std::shared_ptr<ui::View>& root,
                                                        const std::string& identifier);

protected:
    explicit QZFormTableSource(Shape shape) : shape_(shape) {}

private:
    Shape shape_;
};
