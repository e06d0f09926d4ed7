/*
 * Holds the one state object that the whole module player shares.
 */
#include "player/player_globals.h"

namespace vurmat::player {

PlayerGlobals player_globals;

}  // namespace vurmat::player
