/*
 * Builds the file-conflict dialog: three large image buttons for replace, skip and keep-both, a
 * tick for all later conflicts, and Skip and Cancel buttons. Every choice ends in OnChoice, which
 * stores the choice with the tick's state and accepts, while Cancel rejects. Geometry is
 * recomputed from the client size on each show and resize, and LayoutControls then rewrites the
 * image buttons' text lines and fonts, so m_strFileName, m_strFolder and m_strNewPath must be set
 * before the dialog shows. ProposeFreePath is static and only probes the file system.
 */
#include "shell/controls/CDlgCopyFile.h"

#include "core/FontMapping.h"
#include "shell/controls/CImageButtonOneEx.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
const QColor kBlue(0, 0, 200);
const QColor kBlack(0, 0, 0);
const QString kFace = QStringLiteral("宋体");

// The client height less its top and bottom insets, which the fonts are sized from.
int FontBase(QSize client)
{
    // Each inset is 5% of the height, truncated: a 400 px client gives 400 - 2*20 = 360.
    return client.height() - 2 * static_cast<int>(client.height() * 0.05);
}
} // namespace

CDlgCopyFile::CDlgCopyFile(QWidget* parent)
    : QDialog(parent), m_pTitle(new QLabel(QStringLiteral("此位置已经包含同名文件"), this)),
      m_pHint(new QLabel(QStringLiteral("请单击要保留的文件"), this)),
      m_pApplyToAll(new QCheckBox(QStringLiteral("为之后所有冲突执行此操作"), this)),
      m_pSkip(new QPushButton(QStringLiteral("跳 过"), this)),
      m_pCancel(new QPushButton(QStringLiteral("取 消"), this))
{
    setWindowTitle(QStringLiteral("复制文件"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    const QString captions[3] = {QStringLiteral("复制和替换"), QStringLiteral("不要复制"),
                                 QStringLiteral("复制，但保留这两个文件")};
    for (int i = 0; i < 3; ++i) {
        m_pChoices[i] = new CImageButtonOneEx(this);
        m_pChoices[i]->setText(captions[i]);
        m_pChoices[i]->setObjectName(QString::number(kIdReplace + i));
        m_pChoices[i]->m_nImage = i;
    }
    m_pTitle->setObjectName(QString::number(kIdTitle));
    m_pHint->setObjectName(QString::number(kIdHint));
    m_pApplyToAll->setObjectName(QString::number(kIdApplyToAll));
    m_pSkip->setObjectName(QString::number(kIdSkip));
    m_pCancel->setObjectName(QString::number(kIdCancel));
    for (QLabel* label : {m_pTitle, m_pHint})
        label->setTextFormat(Qt::PlainText);
    // Enter presses Skip; Cancel, being no auto-default, does not take Enter over while it has
    // focus.
    m_pSkip->setDefault(true);
    m_pCancel->setAutoDefault(false);

    connect(m_pChoices[0], &QAbstractButton::clicked, this, [this] { OnChoice(kReplace); });
    connect(m_pChoices[1], &QAbstractButton::clicked, this, [this] { OnChoice(kSkip); });
    connect(m_pChoices[2], &QAbstractButton::clicked, this, [this] { OnChoice(kKeepBoth); });
    connect(m_pSkip, &QPushButton::clicked, this, [this] { OnChoice(kSkip); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CDlgCopyFile::ProposeFreePath(const QString& path)
{
    // The extension is split off the file name only, never off a folder.
    const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
    const int dot = static_cast<int>(path.lastIndexOf(QLatin1Char('.')));
    // With no slash the index is -1, so any dot counts. "/d/x.pdf" gives "/d/x(副).pdf", while
    // "/d.v/readme" has its only dot before the slash and gives "/d.v/readme(副)".
    const bool hasExtension = dot > slash;
    const QString stem = hasExtension ? path.left(dot) : path;
    const QString extension = hasExtension ? path.mid(dot) : QString();
    QString candidate = stem + QStringLiteral("(副)") + extension;
    // The first candidate carries no number, so counting starts at 2; the loop stops at the first
    // name not found on disk and has no upper bound.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QStringLiteral("(副%1)").arg(n) + extension;
    return candidate;
}

void CDlgCopyFile::OnChoice(int choice)
{
    m_nChoice = choice;
    m_bApplyToAll = m_pApplyToAll->isChecked();
    accept();
}

void CDlgCopyFile::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        setGeometry(static_cast<int>(s.width() * 0.35), static_cast<int>(s.height() * 0.18),
                    static_cast<int>(s.width() * 0.30), static_cast<int>(s.height() * 0.64));
    }
    LayoutControls(size());
    QDialog::showEvent(event);
}

void CDlgCopyFile::resizeEvent(QResizeEvent* event)
{
    LayoutControls(size());
    QDialog::resizeEvent(event);
}

void CDlgCopyFile::LayoutControls(QSize client)
{
    const int W = client.width(), H = client.height();
    const int insetX = static_cast<int>(W * 0.05), insetY = static_cast<int>(H * 0.015);
    const int left = insetX, right = W - insetX, top = insetY, bottom = H - insetY;
    const int innerWidth = right - left, innerHeight = bottom - top;

    // For a 576x691 client the insets are 28 and 10, so left 28, right 548, top 10 and bottom 681;
    // bandBottom is 77 and B is 67, so the title is 44 high and the hint is 22 high at y 54.
    const int bandBottom = static_cast<int>(top + 0.1 * innerHeight);
    const int B = bandBottom - top;
    m_pTitle->setGeometry(left, top, innerWidth, 2 * B / 3);
    m_pHint->setGeometry(left, top + 2 * B / 3, innerWidth, B / 3);

    // The low area is the last tenth of the space under the band, and the button row takes its
    // lower 60%; in the example lowTop is 620, rowTop 644 and R 37.
    const int lowTop = static_cast<int>(bottom - 0.1 * (bottom - bandBottom));
    const int rowTop = lowTop + static_cast<int>(0.4 * (bottom - lowTop));
    const int R = bottom - rowTop;
    // The two buttons are 3R wide with 0.1R between them, 6.1R in all, and the tick gets the rest,
    // clamped at 0. In the example the tick is 294 wide, Skip starts at 322 and Cancel at 437.
    m_pApplyToAll->setGeometry(left, rowTop, std::max(0, static_cast<int>(innerWidth - 6.1 * R)), R);
    m_pCancel->setGeometry(right - 3 * R, rowTop, 3 * R, R);
    m_pSkip->setGeometry(static_cast<int>(right - 6.1 * R), rowTop, 3 * R, R);

    // The space between band and row is split 4:5:3 in units of u. Each frame reaches 8 px past
    // its share, and the button's 8 px bottom inset cancels that, so each button ends at its
    // share's edge and the next starts 10 px lower. With u 45 the frames run 0–188, 180–413 and
    // 405–548 below y 77.
    const int u = (lowTop - bandBottom) / 12;
    const int frames[3][2] = {{0, 4 * u + 8}, {4 * u, 9 * u + 8}, {9 * u, 12 * u + 8}};
    for (int i = 0; i < 3; ++i) {
        const QRect frame(QPoint(left, bandBottom + frames[i][0]), QPoint(right, bandBottom + frames[i][1]));
        m_pChoices[i]->setGeometry(QRect(QPoint(frame.left() + 10, frame.top() + 10),
                                         QPoint(frame.right() - 10, frame.bottom() - 8)));
    }
    // Must follow the button geometry above, since each text box is a fraction of the button's
    // current size.
    FillChoiceButtons(client);
    ApplyFonts(client);
}

void CDlgCopyFile::ApplyFonts(QSize client)
{
    const int base = FontBase(client);
    // Sizes are fractions of FontBase, 5% for the title and 2.5% for the rest, so a base of 360
    // gives 18 and 9.
    m_pTitle->setFont(MakeWindowsFont(kFace, static_cast<int>(base * 0.05), 500));
    const QFont small = MakeWindowsFont(kFace, static_cast<int>(base * 0.025), 400);
    m_pHint->setFont(small);
    m_pApplyToAll->setFont(small);
    QPalette blue = m_pTitle->palette();
    blue.setColor(QPalette::WindowText, kBlue);
    m_pTitle->setPalette(blue);
}

void CDlgCopyFile::FillChoiceButtons(QSize client)
{
    const int base = FontBase(client);
    const ImageButtonTextFont large{static_cast<int>(base * 0.05), 700, kFace};
    const ImageButtonTextFont medium{static_cast<int>(base * 0.025), 600, kFace};
    const ImageButtonTextFont small{static_cast<int>(base * 0.025), 400, kFace};
    // Without a slash lastIndexOf gives -1 and the whole path is used; only the name appears on
    // the keep-both button.
    const QString newName = m_strNewPath.mid(m_strNewPath.lastIndexOf(QLatin1Char('/')) + 1);

    auto line = [](CImageButtonOneEx* b, const QString& text, QColor color, const ImageButtonTextFont& font,
                   double l, double t, double r, double bottom) {
        // The far corner sits one pixel in because QRect corners are inclusive: a 200 px tall
        // button with t 1/8 and bottom 3/8 gets rows 25 to 74.
        const int w = b->width(), h = b->height();
        b->AddText(text, color, font,
                   QRect(QPoint(static_cast<int>(w * l), static_cast<int>(h * t)),
                         QPoint(static_cast<int>(w * r) - 1, static_cast<int>(h * bottom) - 1)));
    };
    // Cleared first because this runs on every layout and the lines below are added again each
    // time.
    for (CImageButtonOneEx* b : m_pChoices)
        b->RemoveAllText();
    CImageButtonOneEx* replace = m_pChoices[0];
    line(replace, QStringLiteral("复制和替换"), kBlue, large, 0, 1 / 8., 1, 3 / 8.);
    line(replace, QStringLiteral("使用正在复制文件替换目标文件:"), kBlue, small, 0, 3 / 8., 1, 1 / 2.);
    line(replace, m_strFileName, kBlack, medium, 0.05, 5 / 8., 1, 7 / 8.);
    CImageButtonOneEx* skip = m_pChoices[1];
    line(skip, QStringLiteral("不要复制"), kBlue, large, 0, 1 / 9., 1, 3 / 9.);
    line(skip, QStringLiteral("不会更改文件。将此文件保留在目标文件夹中:"), kBlue, small, 0, 3 / 9., 1,
         4 / 9.);
    line(skip, m_strFileName, kBlack, medium, 0.05, 5 / 9., 1, 6 / 9.);
    line(skip, m_strFolder, kBlack, small, 0.05, 6 / 9., 1, 8 / 9.);
    CImageButtonOneEx* both = m_pChoices[2];
    line(both, QStringLiteral("复制,但保留两个文件"), kBlue, large, 0, 0, 1, 1 / 2.);
    line(both, QStringLiteral("正在复制的文件将重命名为:\"%1\"").arg(newName), kBlue, small, 0, 1 / 2., 1, 1);
}
