# The player: a 64-bit GUI executable whose entry point is main(argc, argv).
include(cmake/glew.cmake)

# The main thread compiles shaders too: its reserve is the compiler's stack.
function(lumenfold_compiler_stack target)
  if(MINGW)
    target_link_options(${target} PRIVATE -Wl,--stack,${LUMENFOLD_COMPILER_STACK_BYTES})
  endif()
endfunction()

function(lumenfold_windows_defaults target)
  target_compile_definitions(${target} PRIVATE
    WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00 _CRT_SECURE_NO_WARNINGS)
  if(MINGW)
    # Everything static, so the executable runs without any DLL beside it.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# A GUI program that draws, compiles shaders on its main thread and still
# starts at main(argc, argv): the player and the screensaver.
function(lumenfold_gui_program target)
  target_link_libraries(${target} PRIVATE lumenfold_platform)
  lumenfold_windows_defaults(${target})
  lumenfold_compiler_stack(${target})
  lumenfold_warnings(${target})
  if(MSVC)
    target_link_options(${target} PRIVATE /ENTRY:mainCRTStartup)
  endif()
endfunction()

lumenfold_core_library(lumenfold_core base/child_process_win32.cpp base/command_line_win32.cpp base/compiler_thread_win32.cpp
  base/debugger_output_win32.cpp gl/build_context_win32.cpp gl/hidden_gl_window_win32.cpp
  base/file_access_win32.cpp base/folder_listing_win32.cpp desktop/monitors_win32.cpp
  desktop/sound_capture_win32.cpp desktop/sound_mix_format_win32.cpp)
target_link_libraries(lumenfold_core PUBLIC GLEW::GLEW opengl32 gdi32 shell32 user32 ole32)
lumenfold_windows_defaults(lumenfold_core)

# Everything that talks to Windows, apart from the entry point.
add_library(lumenfold_platform STATIC
  app/compile_check_process_win32.cpp
  app/desktop_watch_win32.cpp
  app/folder_watch_win32.cpp
  app/frame_timer_win32.cpp
  app/host_window_win32.cpp
  app/local_data_folder_win32.cpp
  app/log_file_win32.cpp
  app/main_loop_win32.cpp
  app/message_pump_win32.cpp
  app/notification_window_win32.cpp
  app/rest_signals_win32.cpp
  app/settings_file_win32.cpp
  app/settings_follow_win32.cpp
  app/single_instance_win32.cpp
  app/startup_entry_win32.cpp
  app/tray_icon_win32.cpp
  app/tray_menu_win32.cpp
  desktop/desktop_layer_win32.cpp
  desktop/dpi_awareness_win32.cpp
  desktop/windows_version_win32.cpp
  gl/gl_context_win32.cpp
  gl/headless_context_win32.cpp
  library/library_actions_win32.cpp
  library/library_pages_win32.cpp
  library/library_preview_win32.cpp
  library/library_text_win32.cpp
  library/library_tiles_win32.cpp
  library/library_tuning_win32.cpp
  library/library_window_win32.cpp
  screensaver/screensaver_registration_win32.cpp
)
target_link_libraries(lumenfold_platform PUBLIC lumenfold_core user32 gdi32 shell32 winmm dwmapi comdlg32 ole32 advapi32
  comctl32)
lumenfold_windows_defaults(lumenfold_platform)
lumenfold_warnings(lumenfold_platform)

add_executable(lumenfold WIN32
  app/main_win32.cpp
  desktop/platform_win32.cpp
  gl/gpu_preference_win32.cpp
  assets/lumenfold.rc
  library/library_pages.rc
)
lumenfold_gui_program(lumenfold)

# The screensaver, lumenfold.scr: a GUI program of its own on the same
# engine, installed beside the player.
add_executable(lumenfold_screensaver WIN32
  screensaver/screensaver_engine_win32.cpp
  screensaver/screensaver_loop_win32.cpp
  screensaver/screensaver_main_win32.cpp
  screensaver/screensaver_settings_win32.cpp
  screensaver/screensaver_window_win32.cpp
  desktop/platform_win32.cpp
  gl/gpu_preference_win32.cpp
  assets/lumenfold_screensaver.rc
)
set_target_properties(lumenfold_screensaver PROPERTIES OUTPUT_NAME lumenfold SUFFIX .scr)
lumenfold_gui_program(lumenfold_screensaver)

# The render tool: a console program on the same core and context creation.
add_executable(lumenfold_render render_tool/render_main.cpp render_tool/compiler_stack_win32.cpp
  desktop/platform_win32.cpp)
lumenfold_compiler_stack(lumenfold_render)
set_target_properties(lumenfold_render PROPERTIES OUTPUT_NAME lumenfold-render)
target_link_libraries(lumenfold_render PRIVATE lumenfold_platform)
lumenfold_windows_defaults(lumenfold_render)
lumenfold_warnings(lumenfold_render)

# The importer: a console program that needs no GL.
add_executable(lumenfold_import import_tool/import_main.cpp desktop/platform_win32.cpp)
set_target_properties(lumenfold_import PROPERTIES OUTPUT_NAME lumenfold-import)
target_link_libraries(lumenfold_import PRIVATE lumenfold_platform)
lumenfold_windows_defaults(lumenfold_import)
lumenfold_warnings(lumenfold_import)

# Figures of the player's loop under Wine; scripts/bench runs it.
add_executable(lumenfold_frame_cap_benchmark tools/benchmarks/frame_cap_benchmark_win32.cpp desktop/platform_win32.cpp)
target_link_libraries(lumenfold_frame_cap_benchmark PRIVATE lumenfold_platform)
lumenfold_windows_defaults(lumenfold_frame_cap_benchmark)
lumenfold_warnings(lumenfold_frame_cap_benchmark)

include(cmake/windows_tests.cmake)
