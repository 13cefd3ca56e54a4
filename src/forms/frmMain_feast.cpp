#include "forms/frmMain.h"

#include "forms/datacontrol.h"
#include "forms/dialogs.h"
#include "forms/frmFeast.h"
#include "platform/platform.h"

#include <QAction>

namespace tessavel {

// The Feast preparation wizard

void frmMain::ShowFeast()
{
    // An open wizard is brought to the front as it is, at its current step.
    if (m_feast) {
        bringToFront(m_feast);
        return;
    }
    m_feast =
        new frmFeast(m_state, m_platform, m_platform.localPath(datMain->databaseName()), this);
    m_feast->show();
    m_feast->activateWindow();
}

frmFeast* frmMain::feastWizard() const
{
    return m_feast.data();
}

} // namespace tessavel
