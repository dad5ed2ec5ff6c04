#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A small frameless, see-through popup showing one image file stretched over its whole area
// (aspect not kept): the state badge that floats over the reimbursement views.
class CDlgFloatingImage : public QWidget {
    Q_OBJECT
public:
    explicit CDlgFloatingImage(QWidget* parent = nullptr);

    QString m_strImagePath; // set by the owner, then update()

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_loadedPath;
    QImage m_image;
};
