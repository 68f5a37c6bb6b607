"""The settings group files the engine and the game read at start-up, in zr_persistence/, so a
normal start finds every group it asks for. Each holds the defaults its reader has in code, except
the loading scene: the game's default is none, and the shipped file names the one it plays."""
import os

import menu

FOLDER = 'zr_persistence'

# Group name -> (key, value) in the order the readers ask for them.
GROUPS = {
    'zr_persistence': [('path', 'windows')],
    'zr_log': [('enabled', '1'), ('assert_enabled', '1'), ('assert_level', '1'), ('terminal_enabled', '1'),
               ('terminal_level', '4')],
    'zr_game': [('fps', '60'), ('performance_mode', '2'), ('loading_scene', menu.LOADING_SCENE)],
    # The device figures come from here alone; with these the texture set is 1024.
    'zr_resource': [('force_resolution', '0'), ('CUSTOM_PIXEL_SIZE', '2073600'), ('CUSTOM_RAM_SIZE', '4096'),
                    ('CUSTOM_TEXTURE_SIZE', '1024'), ('pixel4096', '2073600'), ('maxTextureSize4096', '4096'),
                    ('ram4096', '1048576'), ('pixel2048', '384000'), ('maxTextureSize2048', '2048'),
                    ('ram2048', '524288'), ('texture_folder', '')],
    'zr_spine': [('fps', '60')],
    'zr_render': [('debug_draw', '0')],
    'zr_particle': [('update_frequency', '60'), ('lookup_frequency', '30'), ('max_particles', '5000'),
                    ('global_amount_scale', '1')],
    'zr_collision': [('debug_draw', '0'), ('debug_draw_world', '0'), ('gravity_x', '0'), ('gravity_y', '20'),
                     ('pixel_per_meter', '200'), ('fps', '60'), ('velocity_iterations', '10'),
                     ('position_iterations', '3'), ('continuous_physics', '1')],
    'zr_gfx': [('debug_draw', '0')],
    # The closest zoom is the single-precision 0.1, written out exactly.
    'zr_camera': [('zoom', '1'), ('max_zoom', '0.100000001490116119384765625'), ('min_zoom', '10')],
    'zr_editor': [('toggle_key', '21')],  # zr_KeyStart
    'game': [('arcade_enabled', '0')],
    'zr_input': [('keymap', 'zr_persistence/default_keymap.xml')],
    'menu': [('enable_guide', '1')],
}


def owned():
    return [FOLDER]


def group_file(group):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<Persistence>']
    for key, value in GROUPS[group]:
        lines.append('    <%s>%s</%s>' % (key, value, key) if value else '    <%s/>' % key)
    lines += ['</Persistence>', '']
    return '\n'.join(lines)


def write(data_dir, write_text):
    for group in GROUPS:
        write_text(os.path.join(data_dir, FOLDER, group + '.xml'), group_file(group))
