#pragma once
// Makes the windows' page views (PageViews, core/ui/kit/PageViewSlot.h) browser page
// views (TWebPageView). The program calls it once, after PrepareWebEngineBeforeApplication
// and the application; the engine itself starts only when a window first shows a page.
void InstallWebPageViews();
