// The hidden editor form that page-document conversions use.

#include "common/qv_RV.h"

#include "LogCapture.h"
#include "platform/richtext/RVStream.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(HiddenEditor, CarriesTheScrollStyleSheet)
{
    // Creating the form must not show it, as conversions use it in the background.
    TfrmRV frm;
    EXPECT_FALSE(frm.isVisible());
    // An assertion that stops the test, since entries 0 and 11 are read next.
    ASSERT_EQ(frm.RvSScroll->TextStyles.Count(), 12);
    EXPECT_EQ(frm.RvSScroll->TextStyles[0].StyleName, QStringLiteral("Normal"));
    EXPECT_EQ(frm.RvSScroll->TextStyles[11].StyleName, QStringLiteral("Unicode"));
    EXPECT_EQ(frm.RvSScroll->ParaStyles.Count(), 8);
    EXPECT_EQ(frm.RvSScroll->ListStyles.Count(), 1);
    // Addresses are compared: the editor must use the form's own style sheet, not an equal copy.
    EXPECT_EQ(&frm.RvScroll->Style(), frm.RvSScroll.get());
    EXPECT_FALSE(frm.RvScroll->isReadOnly());
}

TEST(HiddenEditor, AHotImageWithAPictureIsSavedUnchanged)
{
    // The flag is process-wide, so its value is kept and put back at the end.
    const bool saved = BO_IMAGES_OUTSIDE_DATABASE;
    BO_IMAGES_OUTSIDE_DATABASE = true;
    TfrmRV frm;
    RVDocument doc(frm.RvSScroll);
    doc.AddNL(QStringLiteral("Bild:"), 0, 0);
    auto withPicture = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    ASSERT_TRUE(withPicture);
    withPicture->SetProperty(QStringLiteral("ImageName"), QStringLiteral("pump.png"));
    // The length is given explicitly: one byte, "PNG", a hyphen and "data" make 9.
    withPicture->SetProperty(QStringLiteral("Picture"), QByteArray("\x89PNG-data", 9));
    doc.AddControl(QStringLiteral("img1"), std::move(withPicture), -1);
    auto empty = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    empty->SetProperty(QStringLiteral("ImageName"), QStringLiteral("gone.png"));
    // This control has a name but no picture. Saving it must not log an exception.
    empty->SetProperty(QStringLiteral("Picture"), QByteArray());
    doc.AddControl(QStringLiteral("img2"), std::move(empty), -1);
    frm.RvScroll->LoadDocument(doc);

    qv::test::LogCapture log;
    const QByteArray rvf = frm.RvScroll->SaveRVF();
    // A fresh style sheet, so the loaded document shares none with the form.
    RVDocument back(std::make_shared<RVStyle>());
    RVStream::LoadRVF(rvf, back);
    EXPECT_TRUE(back == frm.RvScroll->GetDocument());
    // Item 0 is the text line, so the first image is item 1.
    ASSERT_NE(back.GetControl(1), nullptr);
    EXPECT_EQ(back.GetControl(1)->Property(QStringLiteral("Picture")).toByteArray(), QByteArray("\x89PNG-data", 9));
    EXPECT_FALSE(log.Contains(QStringLiteral("exception")));
    BO_IMAGES_OUTSIDE_DATABASE = saved;
}

} // namespace
