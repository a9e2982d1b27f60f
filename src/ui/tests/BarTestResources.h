#pragma once
// The menus of the bar and menu tests (data/bars.rc).

class CResourceModule;

const CResourceModule& BarTestResourceModule();
