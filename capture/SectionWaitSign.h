#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;
class WaitingSign;

// The waiting sign over a section's window, shown only while that window is: the sign is a window
// of its own, so another section shown in its place would leave it standing there. It comes back
// with the section while the wait still runs, at once when the wait has lasted half a second by
// then. User-interface thread only.
class SectionWaitSign : public QObject {
public:
    explicit SectionWaitSign(QWidget* section);
    ~SectionWaitSign() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();

    QPointer<QWidget> m_section;
    QElapsedTimer m_waited;
    std::unique_ptr<WaitingSign> m_sign;
};
