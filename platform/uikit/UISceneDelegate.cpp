/*
 * Default bodies for the scene delegate's callbacks: each ignores its arguments and returns at
 * once, so a subclass overrides only the ones it handles.
 */
#include "platform/uikit/UISceneDelegate.h"

void UISceneDelegate::sceneWillConnectToSession(const std::shared_ptr<UIScene>&,
                                                const std::shared_ptr<UISceneSession>&,
                                                const std::shared_ptr<UISceneConnectionOptions>&) {}

void UISceneDelegate::sceneOpenURLContexts(const std::shared_ptr<UIScene>&,
                                           const std::set<std::shared_ptr<UIOpenURLContext>>&) {}

void UISceneDelegate::sceneContinueUserActivity(const std::shared_ptr<UIScene>&,
                                                const std::shared_ptr<NSUserActivity>&) {}
