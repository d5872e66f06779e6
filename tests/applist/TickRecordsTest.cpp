// The copies a list's tick reads in the background: distinct from the list's
// records, kept for the same records from tick to tick, made anew for others.

#include <gtest/gtest.h>

#include "controllers/applist/QZTickRecords.h"
#include "model/app/QZModelAppCommonInfo.h"

namespace {

using Records = QZTickRecords::Records;

std::shared_ptr<QZModelAppCommonInfo> rec(const std::string& pkg) {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->pkgName = pkg;
    r->versionName = "1.0";
    return r;
}

TEST(TickRecordsTest, CopiesAreKeptForTheSameRecordsAndMadeAnewForOthers) {
    QZTickRecords kept;
    Records list{rec("com.a"), nullptr, rec("com.b")};
    const Records first = kept.copiesOf(list);
    ASSERT_EQ(first.size(), 2u) << "none for a null record";
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto& source = list[i == 0 ? 0 : 2];
        EXPECT_NE(first[i], source) << "a copy, not the list's record";
        EXPECT_EQ(first[i]->pkgName, source->pkgName);
    }

    list.push_back(rec("com.c"));  // a further page
    const Records grown = kept.copiesOf(list);
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(grown[0], first[0]);
    EXPECT_EQ(grown[1], first[1]);
    EXPECT_EQ(grown[2]->pkgName, "com.c");

    list[0] = rec("com.a");  // the same package, a new record: copied again
    list[1] = rec("com.d");
    const Records changed = kept.copiesOf(list);
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_NE(changed[0], grown[0]);
    EXPECT_EQ(changed[1]->pkgName, "com.d");
    EXPECT_EQ(changed[2], grown[1]);

    list.resize(1);
    const Records shorter = kept.copiesOf(list);
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_EQ(shorter[0], changed[0]);
    EXPECT_TRUE(kept.copiesOf({}).empty());
}

}  // namespace
