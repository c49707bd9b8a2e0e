#include "YDKTestAccountView.h"

YDKTestAccountView::YDKTestAccountView(YDKProject *project, const QString &material, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_material(material)
{
}
