/*
 * Dresses a font combo box with its own style sheet, style, shadow and item delegate, and
 * recolours and widens its list each time it opens. Each change of the current text is passed on
 * to the delegate, which is told the family to mark.
 */
#include "GFontListEx.h"

#include "RVNFontListDelegate.h"
#include "RVNScrollStyle.h"
#include "RVNShadow.h"
#include "RVNWidgetStyle.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLineEdit>

// The macro declares an external function, so it is used in a free function outside any namespace.
static void initFontListResources()
{
    Q_INIT_RESOURCE(rvnfontlist);
}

GFontListEx::GFontListEx(QWidget *parent)
    : QFontComboBox(parent)
    , m_highlight(219, 243, 252)
    , m_highlightedText(Qt::black)
{
    // Has to precede the first use of a ":/" path below.
    initFontListResources();
    setObjectName(QStringLiteral("RVNFontListEx"));
    setProperty("GFontListEx", QStringLiteral("hasborder"));
    loadStyleSheet(this, QStringLiteral(":/qsses/RVNFontListEx.qss"));
    setStyle(new RVNScrollStyle(this, true));
    auto *shadow = new RVNShadow(this);
    shadow->attach();
    m_delegate = new RVNFontListDelegate(this);
    setItemDelegate(m_delegate);
    connect(this, &QComboBox::currentTextChanged, this, &GFontListEx::showFontFamily);
    // Show a family's beginning in the narrow box, not the tail the cursor leaves in view. Queued:
    // the font box sets the same text again after the change, which moves the cursor back to the end.
    if (QLineEdit *edit = lineEdit()) {
        connect(
            edit, &QLineEdit::textChanged, edit,
            [edit] {
                // Typing sets the modified flag and setting the text from code clears it, so the
                // cursor is left alone while the user edits.
                if (!edit->isModified())
                    edit->setCursorPosition(0);
            },
            Qt::QueuedConnection);
        // The text present before the connection sent no signal to it.
        edit->setCursorPosition(0);
    }
}

GFontListEx::~GFontListEx() = default;

void GFontListEx::showFontFamily(const QString &family)
{
    m_delegate->setCurrentFamily(family);
}

void GFontListEx::showPopup()
{
    if (QLineEdit *edit = lineEdit()) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
    QAbstractItemView *list = view();
    if (auto *frame = qobject_cast<QFrame *>(list->parentWidget())) {
        QPalette pal = list->palette();
        pal.setColor(QPalette::All, QPalette::Highlight, m_highlight);
        pal.setColor(QPalette::All, QPalette::HighlightedText, m_highlightedText);
        list->setPalette(pal);
        // Set before the base call, which sizes the popup itself: the minimum keeps it from ending
        // up narrower than 350 pixels.
        frame->setMinimumWidth(350);
        frame->resize(350, frame->height());
        list->resize(350, frame->height());
    }
    QFontComboBox::showPopup();
}
