// The renumbering dialog's content: which tables get numbered (the tables below the current
// tree node, or every table of the current node's template) and the first number. "确定"
// emits confirm while the dialog is still shown, then accept; the frame closes on accept.
#pragma once

#include <QWidget>

class QRadioButton;
class QSpinBox;

class YDKReNumberWidget : public QWidget
{
    Q_OBJECT
public:
    explicit YDKReNumberWidget(QWidget *parent = nullptr);
    ~YDKReNumberWidget() override;

    // For a node without a template (a folder): only the subtree rule can be chosen.
    void disableTypeRule();

    QRadioButton *subtreeRuleButton() const { return m_subtreeRule; }
    QRadioButton *typeRuleButton() const { return m_typeRule; }
    QSpinBox *startBox() const { return m_start; }

signals:
    // start: the first number; rule: 1 the subtree of the current node, 2 its template.
    void confirm(int start, int rule);
    void accept();
    void cancel();

public slots:
    void onOkBtnClicked();
    void onCancelBtnClicked();

private:
    QRadioButton *m_subtreeRule;
    QRadioButton *m_typeRule;
    QSpinBox *m_start;
};
