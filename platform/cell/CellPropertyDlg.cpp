#include "CellPropertyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>

namespace {

void addChoices(QComboBox *box, std::initializer_list<std::pair<const char *, int>> choices, int current)
{
    for (const auto &c : choices)
        box->addItem(QString::fromUtf8(c.first), c.second);
    const int at = box->findData(current);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

} // namespace

CellPropertyDlg::CellPropertyDlg(const CellControl::FormatDialog &initial, QWidget *parent)
    : QDialog(parent)
    , m_initial(initial)
{
    setWindowTitle(QStringLiteral("单元格属性"));
    const CellFormat &f = initial.format;
    auto *form = new QFormLayout;

    m_font = new QComboBox(this);
    m_font->addItems(initial.fonts);
    m_font->setCurrentIndex(f.font >= 0 && f.font < initial.fonts.size() ? f.font : initial.defaultFont);
    form->addRow(QStringLiteral("字体"), m_font);

    m_size = new QDoubleSpinBox(this);
    m_size->setRange(1, 409);
    m_size->setDecimals(1);
    m_size->setSingleStep(0.5);
    m_size->setValue(f.fontSize > 0 ? f.fontSize : initial.defaultFontSize);
    form->addRow(QStringLiteral("字号"), m_size);

    auto *styles = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("粗体"), this);
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_underline = new QCheckBox(QStringLiteral("下划线"), this);
    m_bold->setChecked(f.fontStyle & 2);
    m_italic->setChecked(f.fontStyle & 4);
    m_underline->setChecked(f.fontStyle & 8);
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    form->addRow(QStringLiteral("字形"), styles);

    m_hAlign = new QComboBox(this);
    addChoices(m_hAlign, {{"常规", 0}, {"靠左", 1}, {"居中", 4}, {"靠右", 2}}, f.align & 7);
    form->addRow(QStringLiteral("水平对齐"), m_hAlign);
    m_vAlign = new QComboBox(this);
    addChoices(m_vAlign, {{"常规", 0}, {"靠上", 8}, {"居中", 32}, {"靠下", 16}}, f.align & 56);
    form->addRow(QStringLiteral("垂直对齐"), m_vAlign);

    m_wrap = new QCheckBox(QStringLiteral("自动换行"), this);
    m_wrap->setChecked(f.textStyle == 2);
    form->addRow(QString(), m_wrap);

    m_border = new QComboBox(this);
    addChoices(m_border,
        {{"不变", 0}, {"无边框", 1}, {"细实线", 2}, {"中实线", 3}, {"粗实线", 4}, {"虚线", 5}, {"点线", 10}},
        initial.border);
    form->addRow(QStringLiteral("边框"), m_border);

    m_back = new QComboBox(this);
    m_back->addItem(QStringLiteral("无填充"), -1);
    for (int i = 0; i < initial.palette.size(); ++i) {
        const quint32 v = initial.palette[i];
        QPixmap swatch(16, 12);
        swatch.fill(QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff));
        m_back->addItem(QIcon(swatch), QStringLiteral("颜色 %1").arg(i + 1), i);
    }
    const int back = m_back->findData(f.backColor);
    m_back->setCurrentIndex(back >= 0 ? back : 0);
    form->addRow(QStringLiteral("背景色"), m_back);

    m_numType = new QSpinBox(this);
    m_numType->setRange(0, 99);
    m_numType->setValue(f.numType);
    form->addRow(QStringLiteral("数字类型"), m_numType);

    m_lock = new QCheckBox(QStringLiteral("锁定"), this);
    m_lock->setChecked((f.input & 5) == 5);
    form->addRow(QString(), m_lock);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CellControl::FormatDialog CellPropertyDlg::result() const
{
    CellControl::FormatDialog out = m_initial;
    const CellFormat &was = m_initial.format;
    CellFormat &f = out.format;
    // Fields shown with the document's defaults stay "default" unless the user picked another value.
    const int shownFont = was.font >= 0 && was.font < m_initial.fonts.size() ? was.font : m_initial.defaultFont;
    if (m_font->currentIndex() != shownFont)
        f.font = m_font->currentIndex();
    const double shownSize = was.fontSize > 0 ? was.fontSize : m_initial.defaultFontSize;
    if (m_size->value() != shownSize)
        f.fontSize = m_size->value();
    f.fontStyle = (was.fontStyle & ~14) | (m_bold->isChecked() ? 2 : 0) | (m_italic->isChecked() ? 4 : 0)
        | (m_underline->isChecked() ? 8 : 0);
    const int h = m_hAlign->currentData().toInt(), v = m_vAlign->currentData().toInt();
    if (h != (was.align & 7) || v != (was.align & 56))
        f.align = (was.align & ~63) | h | v;
    if (m_wrap->isChecked() != (was.textStyle == 2))
        f.textStyle = m_wrap->isChecked() ? 2 : 1;
    out.border = m_border->currentData().toInt();
    f.backColor = m_back->currentData().toInt();
    f.numType = m_numType->value();
    if (m_lock->isChecked() != ((was.input & 5) == 5))
        f.setInputMode(m_lock->isChecked() ? 5 : 1); // as the ribbon's lock command writes
    return out;
}
