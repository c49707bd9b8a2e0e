// The program's message box, titled "提示", in the common dialog frame. The static functions
// build, run and delete a box in one call and return 1024 for 确定, 4194304 for 取消 and 0 when
// the frame was closed otherwise; the save choice returns 1024 for its save button and 8388608
// (QMessageBox::Discard) for its close-without-saving button.
#pragma once

#include "YDKDialog.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

class YDKMessageBox : public YDKDialog
{
    Q_OBJECT
public:
    // Built parentless; attaching the parent is the caller's step.
    explicit YDKMessageBox(QWidget *parent = nullptr);
    ~YDKMessageBox() override;

    // 1 shows 取消; 0, 2, 3, 4 and 5 hide it; other values change nothing.
    void setButtonMode(int mode);
    void setTextFont(int pixelSize);
    void setText(const QString &text);

    QString text() const;
    bool isCancelVisible() const;
    // The texts of the buttons shown, left to right.
    QStringList buttonTexts() const;
    int textPixelSize() const;

    static int showInfo(const QString &text, QWidget *parent);
    static int showQuestion(const QString &text, QWidget *parent);
    static int showTip(const QString &text, QWidget *parent);
    static int showSmallInfo(const QString &text, QWidget *parent);
    // Three answers after a failed save: 重新保存 (1024), 不保存 (Discard) and, when withCancel,
    // 取消 (4194304) to keep what is open.
    static int showSaveChoice(const QString &text, bool withCancel, QWidget *parent);
    // Three answers: okText (1024), otherText (Discard) and 取消 (4194304).
    static int showChoice(const QString &text, const QString &okText, const QString &otherText, QWidget *parent);

    // Test seam: while a handler is set, exec() runs no modal loop; it hands the built box to
    // the handler and returns the handler's answer (the box is then deleted as after a real run).
    using ScriptHandler = std::function<int(YDKMessageBox &box)>;
    static void setScriptHandler(ScriptHandler handler);

public slots:
    int exec() override;
    void onOkclicked();
    void onCancelclicked();
    void onDiscardClicked();

protected:
    // Fits the box to its text again once styles and inherited fonts are in place.
    void showEvent(QShowEvent *event) override;

private:
    // A box that deletes itself when it closes, not yet run.
    static YDKMessageBox *build(const QString &text, QWidget *parent, bool withCancel, int pixelSize);
    static int run(const QString &text, QWidget *parent, bool withCancel, int pixelSize);

    QLabel *m_textLabel;
    QPushButton *m_okButton;
    QPushButton *m_discardButton;
    QPushButton *m_cancelButton;
};

// Scripted answers for tests: while alive, each box that would run gets the next answer (0
// once they are used up) and its text, buttons and text size are recorded.
class YDKMessageBoxScript
{
public:
    struct Shown
    {
        QString text;
        bool cancelVisible = false;
        QStringList buttons;
        int pixelSize = 0;
        QWidget *parent = nullptr;
    };

    explicit YDKMessageBoxScript(const QList<int> &answers = {});
    ~YDKMessageBoxScript();
    YDKMessageBoxScript(const YDKMessageBoxScript &) = delete;
    YDKMessageBoxScript &operator=(const YDKMessageBoxScript &) = delete;

    void addAnswer(int answer) { m_answers.append(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;

private:
    QList<int> m_answers;
    QList<Shown> m_shown;
};
