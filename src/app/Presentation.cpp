#include "app/Presentation.h"

#include "app/FontColourForms.h"
#include "link/Connection.h"
#include "records/DashboardModel.h"
#include "records/EventQueue.h"
#include "ui/Appearance.h"
#include "ui/Language.h"
#include "ui/MessageBar.h"
#include "ui/Settings.h"
#include "ui/StyleSheet.h"

namespace qn {

Presentation::Presentation(Deps deps) : m_deps(deps)
{
    // A new language reaches every open form while its tables are still built.
    m_deps.language.onTextsChanged = [this] { forms.RetextOpenForms(); };
}

void Presentation::showProblem(const QString &text)
{
    if (text.isEmpty())
        return;
    m_deps.messages.show(false, MsgKind::ErrorWithOk, text,
                         messageColour(MsgColour::Warning, m_deps.settings.colours));
}

QString Presentation::ApplyStyle(bool report)
{
    const StyleFile file = readStyleFile(m_deps.paths, m_deps.settings.sts.Style);
    QString problem = styleFallbackMessage(file, m_deps.language);
    if (view.setStyleSheet) {
        const QString complaint = view.setStyleSheet(file.usable() ? file.sheet : platformLookSheet());
        if (!complaint.isEmpty()) {
            // The toolkit cannot read what passed the plain checks: the platform look instead.
            problem = styleFallbackMessage(file, m_deps.language, complaint);
            view.setStyleSheet(platformLookSheet());
        }
    }
    forms.RestyleOpenForms();
    // The header's colour is measured against the new ground; the dashboard's texts keep theirs.
    if (forms.refontMainWindow)
        forms.refontMainWindow();
    if (view.styleApplied)
        view.styleApplied(m_deps.settings.sts.Style);
    if (report)
        showProblem(problem);
    else
        m_startupStyleProblem = problem;
    return problem;
}

void Presentation::ApplyFonts()
{
    if (view.installedFamilies) {
        const QStringList installed = view.installedFamilies();
        const QString fallback = view.platformFamily ? view.platformFamily() : QString();
        // No list at all (no font service) leaves the family to the toolkit's own matching.
        if (!installed.isEmpty())
            sanitizeFontSettings(m_deps.settings.sts, installed, fallback.isEmpty() ? installed.first() : fallback);
        else
            m_deps.settings.sts.FNT_Size = offeredFontSize(m_deps.settings.sts.FNT_Size);
    } else {
        m_deps.settings.sts.FNT_Size = offeredFontSize(m_deps.settings.sts.FNT_Size);
    }
    forms.RefontAllForms();
}

void Presentation::languageChanged()
{
    m_deps.language.RefreshReadyStrings();
    showProblem(m_deps.language.takeFallbackMessage());
}

void Presentation::reportStartupProblems() { showProblem(takeStartupProblems()); }

QString Presentation::takeStartupProblems()
{
    QStringList problems;
    if (!m_startupStyleProblem.isEmpty())
        problems << std::exchange(m_startupStyleProblem, QString());
    const QString language = m_deps.language.takeFallbackMessage();
    if (!language.isEmpty())
        problems << language;
    return problems.join(QLatin1Char('\n'));
}

void Presentation::carryOut(const SelectionModel::Outcome &o, int subIndex)
{
    using M = SelectionModel;
    if (o.has(M::LanguageChanged))
        languageChanged();
    if (o.has(M::StyleChanged))
        ApplyStyle();
    if (o.has(M::FontChanged) || o.has(M::ColoursChanged)) {
        ApplyFonts();
        if (view.refreshDashboard)
            view.refreshDashboard();
    }
    if (o.has(M::DeviceChosen))
        m_deps.connection.deviceChosen();
    if (o.has(M::ConfigurationPage) && view.openConfigurationPage)
        view.openConfigurationPage(o.page);
    if (o.has(M::ElementColour) && view.elementColour)
        view.elementColour(o.colour);
    if (o.has(M::TraceColour) && view.traceColourChanged)
        view.traceColourChanged(subIndex);
    if (o.has(M::ScaleColour) && view.scaleColourChanged)
        view.scaleColourChanged(subIndex);
    // The forms that show what changed (the connection form, the font and colour forms, the menu).
    if (o.has(M::ConnectionChanged) || o.has(M::ColoursChanged) || o.has(M::FontChanged) ||
        o.has(M::StyleChanged))
        forms.RefreshOpenForms();
    if (o.close)
        m_deps.events.post(CloseSelectionEvent, CloseSelectionDelayMs);
}

void Presentation::setAllColours()
{
    ColourForm(m_deps.language, m_deps.settings).setAll(&m_deps.board);
    // The dashboard's texts take their new colour with its texts; the colour form shows the rows.
    forms.RetextOpenForms();
    if (view.refreshDashboard)
        view.refreshDashboard();
}

} // namespace qn
