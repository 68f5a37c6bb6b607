/*
 * Defines constructor and destructor where MainMenu is complete, so unique_ptr can delete it.
 */
#include "game/menu_state.h"

#include "game/game.h"
#include "menu/main_menu.h"

MenuState::MenuState() : GameState(menu), mainMenu(std::make_unique<MainMenu>()) {}

MenuState::~MenuState() = default;
