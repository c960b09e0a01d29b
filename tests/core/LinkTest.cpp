#include "Link.h"
#include "Generator.h"
#include "RecordingSysApp.h"

#include <gtest/gtest.h>

using LinkTest = CRecordingSysAppTest;

TEST_F(LinkTest, NameFollowsTheEnds)
{
    CGenerator source;
    CGenerator target;
    source.SetName("Trunks");
    target.SetName("Branches");
    CLink link;
    EXPECT_EQ(link.GetClassName(), "Link");
    link.SetTarget(&target);
    EXPECT_EQ(link.GetName(), "Branches");
    link.SetSource(&source);
    EXPECT_EQ(link.GetName(), "Trunks->Branches");
    link.SetTarget(nullptr);
    EXPECT_EQ(link.GetName(), "Trunks->");
    EXPECT_EQ(link.GetSource(), &source);
    EXPECT_EQ(link.GetTarget(), nullptr);
}
