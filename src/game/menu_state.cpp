#include "game/menu_state.h"

#include "game/game.h"
#include "menu/main_menu.h"

MenuState::MenuState() : GameState(menu), mainMenu(std::make_unique<MainMenu>()) {}

MenuState::~MenuState() = default;

MainMenu* Game::currentMainMenu() const {
    if (state && state->type == GameState::menu) {
        return static_cast<MenuState*>(state)->mainMenu.get();
    }
    return nullptr;
}
