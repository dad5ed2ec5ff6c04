#pragma once

#include <QWidget>
#include <initializer_list>

class CGdipButton;
class QCheckBox;
class QHBoxLayout;
class QKeyEvent;

// The white background of the settings dialog, its pages and their panes.
void FillWhite(QWidget* widget);
// True for Enter and Esc, which the settings dialog and its pages swallow.
bool IsEnterOrEsc(const QKeyEvent* event);

// The shared behaviour of the settings dialog's pages: a white background, Enter and Esc
// swallowed (neither closes the dialog nor presses a button), and a reload of the page's controls
// from the stored settings each time its tab is selected.
class CSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsPage(QWidget* parent = nullptr);

    // Sets every control from the stored settings, discarding unsaved edits.
    virtual void ReloadPage() {}

    // A control's documented id as its object name.
    static QString Id(int id) { return QString::number(id); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // The signed-in user may change the organisation's settings (the role policy).
    static bool MayChangeOrgSettings();
    // The page's picture buttons: "保存" (picture 552) and "重置" (picture 432).
    CGdipButton* MakeSaveButton(int id);
    CGdipButton* MakeResetButton(int id);
    QCheckBox* MakeCheck(int id, const QString& text);
    // The page's buttons side by side at the bottom right, 10 pixels apart.
    static QHBoxLayout* BottomRightRow(std::initializer_list<QWidget*> buttons);
    // Enables a picture button together with its grey look.
    static void EnablePictureButton(CGdipButton* button, bool enabled);
    // Shows "更新已完成！", or the write failure of a settings file.
    void ReportFileSave(bool saved);
};
