#include "views/TForm4.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "views/PieChart.h"

namespace qelm {
namespace {

TEST(TForm4, IsAHiddenCapacityWindowPlacedByTheLayout) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({1024, 768}), &owner);
    EXPECT_EQ(form4.windowTitle(), QStringLiteral("フォールダ\u3000容量"));
    EXPECT_FALSE(form4.isVisible());
    EXPECT_TRUE(form4.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form4.frameGeometry(), QRect(340, 378, 450, 350));
}

TEST(TForm4, HasThePieAcrossTheTopAndFourLinesBelow) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({640, 480}), &owner);
    form4.show();
    EXPECT_EQ(form4.Chart1()->objectName(), QStringLiteral("Chart1"));
    EXPECT_EQ(form4.frameGeometry(), QRect(220, 134, 422, 320));
    EXPECT_EQ(form4.Chart1()->geometry(), QRect(0, 0, form4.width(), 180));
    EXPECT_TRUE(form4.Chart1()->slices().empty());
    const QLabel* labels[] = {form4.Label1(), form4.Label2(), form4.Label3(), form4.Label4()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->objectName(), QStringLiteral("Label%1").arg(i + 1));
        EXPECT_EQ(labels[i]->x(), 16);
        EXPECT_EQ(labels[i]->y(), form4.height() - 80 + 20 * i);
        EXPECT_TRUE(labels[i]->text().isEmpty());
    }
}

TEST(TForm4, FillsAResizedOrMaximisedWindowWithItsPieAboveTheFourLines) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({1024, 768}), &owner);
    form4.show();
    PieChart* pie = form4.Chart1();
    ASSERT_EQ(pie->height(), 180);
    const int band = form4.Label1()->y() - pie->geometry().bottom();
    const auto showsWholePie = [&](const char* how) {
        QCoreApplication::processEvents();
        EXPECT_EQ(pie->geometry().topLeft(), QPoint(0, 0)) << how;
        EXPECT_EQ(pie->width(), form4.width()) << how;
        EXPECT_EQ(form4.Label1()->y() - pie->geometry().bottom(), band) << how;
        EXPECT_EQ(form4.Label4()->y(), form4.height() - 20) << how;
    };
    form4.resize(700, 600);
    showsWholePie("resized");
    form4.showMaximized();
    showsWholePie("maximised");
    form4.showNormal();
    form4.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(pie->height(), 180);  // never lower than its design
}

}  // namespace
}  // namespace qelm
