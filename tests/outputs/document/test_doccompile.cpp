// The printed-document compile: drivers, pages, objects, covers, header and footer.

#include "outputs/qv_DocStages.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(DocHelpers, RtfCodeStyleIsFoundOrAdded)
{
    RVStyle sheet = RVStyle::MakeScrollSheet();
    const int added = RtfCodeStyle(sheet);
    EXPECT_EQ(sheet.TextStyles[added].Options, rvteoRTFCode);
    EXPECT_EQ(RtfCodeStyle(sheet), added) << "found the second time";
}
