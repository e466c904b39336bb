/*
 * Builds the configuration form and the range list over their models, registers both with the
 * secondary forms, and wires the callbacks that pass between them. The constructor hangs lambdas
 * that capture this on shared objects (the core's configForm, the presentation view and the
 * secondary forms' configuration entry). The destructor clears each of them before releasing the
 * forms, so that no hook outlives this object.
 */
#include "app/ConfigFormsWidget.h"

#include "app/AppCore.h"
#include "app/SecondaryFormsWidget.h"
#include "config/TForm_CFG.h"
#include "data/TForm_OMR.h"

namespace qn {

ConfigForms::ConfigForms(AppCore &core, QWidget *mainWindow, SecondaryForms &forms,
                         std::function<void()> refreshDashboard)
    : m_core(core), m_forms(forms), m_list(core.language, core.settings.sts, core.live),
      m_cfg(std::make_unique<TForm_CFG>(core.configForm, mainWindow, core.settings.sts)),
      m_omr(std::make_unique<TForm_OMR>(m_list, mainWindow, core.settings.sts))
{
    m_forms.adopt(m_cfg.get());
    m_forms.adopt(m_omr.get());
    // Editing a range in the list opens the configuration form on the range page, with the chosen
    // range as its tag.
    m_omr->onEditRange = [this](int p) { openPage(CfgPage::Range, p); };
    m_omr->onClosed = [refresh = std::move(refreshDashboard)] {
        if (refresh)
            refresh();
    };
    m_core.configForm.onRangeClosed = [this] { m_omr->refreshDetails(); };
    m_core.presentation.view.openConfigurationPage = [this](int page) { openPage(page); };
    m_forms.setConfigurationForms([this] { openRangeList(); });
}

ConfigForms::~ConfigForms()
{
    m_forms.setConfigurationForms(nullptr);
    m_core.presentation.view.openConfigurationPage = nullptr;
    m_core.configForm.onRangeClosed = nullptr;
    m_forms.release(m_cfg.get());
    m_forms.release(m_omr.get());
}

void ConfigForms::openPage(int page, int tag)
{
    if (m_cfg->isOpen())
        m_cfg->closeForm();
    m_core.configForm.setPage(page, tag);
    // The range page opens over the list of ranges, which is wider while it scrolls.
    m_cfg->setCoverWidth(m_omr->isOpen() ? m_omr->width() : 0);
    m_cfg->showForm();
}

void ConfigForms::openRangeList() { m_omr->showForm(); }

} // namespace qn
