#include "shell/controls/CDlgWaitingImg.h"

#include "core/ProgramDir.h"
#include "shell/controls/CPictureEx.h"
#include "shell/controls/Translucency.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

CDlgWaitingImg::CDlgWaitingImg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_pAnimation(new CPictureEx(this))
{
    // Without a compositor a see-through window shows a black square: the animation then stands
    // on a plain white card.
    m_bTranslucent = WindowTranslucencyAvailable();
    if (m_bTranslucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette card = palette();
        card.setColor(QPalette::Window, Qt::white);
        setPalette(card);
        setAutoFillBackground(true);
    }
    m_pAnimation->setObjectName(QString::number(kIdAnimation));
    m_pAnimation->setToolTip(QStringLiteral("ESC键：退出等待状态"));
    m_bBusy.OnEnded(
        [this] { QMetaObject::invokeMethod(this, &CDlgWaitingImg::CloseIfEnded, Qt::QueuedConnection); });
}

CDlgWaitingImg::~CDlgWaitingImg() = default;

void CDlgWaitingImg::showEvent(QShowEvent* event)
{
    setFixedSize(108, 114);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Pure white shows what lies under the dialog, so only the animation is seen.
    m_pAnimation->SetTransparentColor(Qt::white);
    if (m_pAnimation->Load(ProgramDir() + QLatin1String(kAnimationFile))) {
        m_pAnimation->setGeometry(0, 0, 108, 114);
        m_pAnimation->Draw();
    }
    m_bGoOn = 1;
    m_bBusy.Arm();
    m_bWaiting = true;
    QDialog::showEvent(event);
    // A worker that ended before the wait began closes it as soon as it runs.
    QMetaObject::invokeMethod(this, &CDlgWaitingImg::CloseIfEnded, Qt::QueuedConnection);
}

void CDlgWaitingImg::CloseIfEnded()
{
    if (m_bWaiting && m_bBusy == 0) {
        m_bGoOn = 1;
        accept();
    }
}

void CDlgWaitingImg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_bGoOn = 0;
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // Enter never closes the wait
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDlgWaitingImg::done(int result)
{
    m_bWaiting = false;
    m_pAnimation->UnLoad();
    m_bBusy.Disarm();
    QDialog::done(result);
}

void CDlgWaitingImg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_bTranslucent)
        return;
    QPainter painter(this);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
