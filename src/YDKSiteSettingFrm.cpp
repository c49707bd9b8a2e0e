/*
 * Shows three labelled lists side by side and fills them from the document service with one
 * request per kind. The constructor leaves the lists empty; initPositions() fills them for the
 * project id held at that moment, so setProjectId() has to come first.
 */
#include "YDKSiteSettingFrm.h"

#include "YDKServerManager.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// The index ties everything together: kKinds[i], titles[i], m_lists[i] and grid column i mean the
// same kind, so a reordering here needs the same one in titles.
const char *const kKinds[] = {"floor", "pipeline", "element"};
}

YDKSiteSettingFrm::YDKSiteSettingFrm(QWidget *parent)
    : YDKWidget(parent)
{
    const QString titles[] = {QStringLiteral("楼层"), QStringLiteral("分段"), QStringLiteral("构件")};
    auto *grid = new QGridLayout;
    for (int kind = 0; kind < 3; ++kind) {
        grid->addWidget(new QLabel(titles[kind], this), 0, kind);
        m_lists[kind] = new QListWidget(this);
        grid->addWidget(m_lists[kind], 1, kind);
    }
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(20, 10, 20, 16);
    main->addLayout(grid);
    main->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &YDKSiteSettingFrm::closeWidget);
}

void YDKSiteSettingFrm::initPositions()
{
    for (int kind = 0; kind < 3; ++kind) {
        const QString key = QLatin1String(kKinds[kind]);
        // A failed request yields an empty map, so its list ends up empty, just as for a project
        // without positions.
        const auto positions = YDKServerManager::instance()->getPosition(m_projectId, key);
        m_lists[kind]->clear();
        for (auto it = positions->cbegin(); it != positions->cend(); ++it) {
            if (it.key() == key)
                m_lists[kind]->addItem(it.value());
        }
    }
}
