/*
 * A single registry, reached through Instance, maps each SectionKind to its create, refresh and
 * beforeHide hooks, and holds three more single callbacks set at start-up. Every call first checks
 * that its hook is set. An unregistered refresh, hide or dialog therefore does nothing, a missing
 * toolbar factory gives null, and a missing create gives a blank named widget.
 */
#include "shell/SectionFactory.h"

SectionFactory& SectionFactory::Instance()
{
    static SectionFactory factory;
    return factory;
}

void SectionFactory::Register(SectionKind kind, SectionHooks hooks)
{
    // Registering a kind again replaces its earlier hooks.
    m_hooks[kind] = std::move(hooks);
}

void SectionFactory::SetSettingsDialogRunner(std::function<void(QWidget*)> runner)
{
    m_settingsRunner = std::move(runner);
}

void SectionFactory::SetNamingFieldDialogRunner(std::function<void(QWidget*, int)> runner)
{
    m_namingFieldRunner = std::move(runner);
}

void SectionFactory::SetToolbarFactory(std::function<QWidget*(CQuorvaneDoc*, QWidget*)> factory)
{
    m_toolbarFactory = std::move(factory);
}

void SectionFactory::Clear()
{
    m_hooks.clear();
    m_settingsRunner = nullptr;
    m_namingFieldRunner = nullptr;
    m_toolbarFactory = nullptr;
}

QWidget* SectionFactory::Create(SectionKind kind, CQuorvaneDoc* doc, QWidget* parent) const
{
    const auto it = m_hooks.find(kind);
    if (it != m_hooks.end() && it->second.create)
        return it->second.create(doc, parent);
    // Named after the kind's number, for example "emptySection4" for Approval, so the blank page
    // can be told apart by name.
    auto* empty = new QWidget(parent); // the section's screen is not part of this build
    empty->setObjectName(QStringLiteral("emptySection%1").arg(static_cast<int>(kind)));
    return empty;
}

void SectionFactory::Refresh(SectionKind kind, QWidget* window) const
{
    const auto it = m_hooks.find(kind);
    if (it != m_hooks.end() && it->second.refresh)
        it->second.refresh(window);
}

void SectionFactory::BeforeHide(SectionKind kind, QWidget* window) const
{
    const auto it = m_hooks.find(kind);
    if (it != m_hooks.end() && it->second.beforeHide)
        it->second.beforeHide(window);
}

void SectionFactory::RunSettingsDialog(QWidget* parent) const
{
    if (m_settingsRunner)
        m_settingsRunner(parent);
}

void SectionFactory::RunNamingFieldDialog(QWidget* parent, int namingMode) const
{
    if (m_namingFieldRunner)
        m_namingFieldRunner(parent, namingMode);
}

QWidget* SectionFactory::CreateToolbar(CQuorvaneDoc* doc, QWidget* parent) const
{
    // Null means no toolbar was made; HasToolbar lets a caller find out beforehand.
    return m_toolbarFactory ? m_toolbarFactory(doc, parent) : nullptr;
}
