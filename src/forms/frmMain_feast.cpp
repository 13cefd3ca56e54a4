#include "forms/frmMain.h"

#include "forms/frmFeast.h"
#include "platform/platform.h"
#include "widgets/datacontrol.h"
#include "widgets/dialogs.h"

#include <QAction>

namespace tessavel {

// The Feast preparation wizard

void frmMain::showFeast()
{
    // An open wizard is brought to the front as it is, at its current step.
    showOrCreate(m_feast, [this] {
        return new frmFeast(m_state, m_platform, m_platform.localPath(datMain->databaseName()),
                            this);
    });
}

frmFeast* frmMain::feastWizard() const
{
    return m_feast.data();
}

} // namespace tessavel
