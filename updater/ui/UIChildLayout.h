// A container that fills itself, when it is initialised, with the control tree another skin file
// describes ("xmlfile"), so a skin can take in a part described elsewhere.
#pragma once

#include "UIContainer.h"

namespace DuiLib {

class CChildLayoutUI : public CContainerUI
{
public:
    const wchar_t *GetTypeName() const override;
    // Answers for "ChildLayout" and as a plain control; not as a container.
    void *QueryKind(const wchar_t *kind) override;
    // Builds the file's tree and adds it; a file that builds nothing leaves the layout empty.
    // The control's init event is not fired.
    void Initialize() override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;

    // Takes effect at the next initialisation only.
    void SetChildLayoutXml(const wchar_t *file) { m_pstrXMLFile = file; }
    CUIString GetChildLayoutXml() const { return m_pstrXMLFile; }

private:
    CUIString m_pstrXMLFile;
};

} // namespace DuiLib
