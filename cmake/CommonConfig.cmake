# Shared build settings: every target of the project links tavrolin_config.
add_library(tavrolin_config INTERFACE)
target_compile_features(tavrolin_config INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_definitions(tavrolin_config INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)
if(MSVC)
    target_compile_options(tavrolin_config INTERFACE /W4 /permissive- /utf-8)
else()
    target_compile_options(tavrolin_config INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
endif()

# Off by default, so that a newer compiler's new warnings do not stop a user's build; CI's builds
# turn it on (.ci/run), so that no warning of the compilers CI uses gets in.
option(TAVROLIN_WERROR "Treat compiler warnings as errors" OFF)
if(TAVROLIN_WERROR)
    if(MSVC)
        target_compile_options(tavrolin_config INTERFACE /WX)
    else()
        target_compile_options(tavrolin_config INTERFACE -Werror)
    endif()
endif()

option(TAVROLIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TAVROLIN_SANITIZE)
    target_compile_options(tavrolin_config INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(tavrolin_config INTERFACE -fsanitize=address,undefined)
endif()

option(TAVROLIN_TSAN "Build with ThreadSanitizer (tools/test-threads.sh)" OFF)
if(TAVROLIN_TSAN)
    if(TAVROLIN_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer does not go with AddressSanitizer: turn one of them off")
    endif()
    target_compile_options(tavrolin_config INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(tavrolin_config INTERFACE -fsanitize=thread)
endif()

option(TAVROLIN_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(TAVROLIN_FUZZ)
    # Coverage for the fuzzing engine in every target; the fuzz programs add the engine itself.
    target_compile_options(tavrolin_config INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(tavrolin_config INTERFACE -fsanitize=fuzzer-no-link)
endif()
