// What the user centre calls to refresh a page without knowing its class: every user-centre
// page implements it beside its widget base.
#pragma once

class CZLInterfaceLoadData
{
public:
    virtual ~CZLInterfaceLoadData() = default;
    virtual void loadData() = 0;
};
