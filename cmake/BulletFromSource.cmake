# Bullet (collision, dynamics, linear maths) compiled from Debian's source package with this
# project's flags, as the static target taxi_bullet. For builds whose packaged Bullet was compiled
# with fused multiply-add (Debian's arm64 libraries are): with contraction off, the physics steps
# give the same bits as the x86-64 package, so the same seed plays the same game on both.
# TAXI_BULLET_SOURCE is the unpacked source (scripts/install-deps.sh --arm64 puts it in build/deps).
if(NOT EXISTS ${TAXI_BULLET_SOURCE}/src/btBulletDynamicsAll.cpp)
  message(FATAL_ERROR "No Bullet source in TAXI_BULLET_SOURCE='${TAXI_BULLET_SOURCE}': "
                      "run scripts/install-deps.sh --arm64")
endif()
find_package(Threads REQUIRED)
add_library(taxi_bullet STATIC
  ${TAXI_BULLET_SOURCE}/src/btLinearMathAll.cpp
  ${TAXI_BULLET_SOURCE}/src/btBulletCollisionAll.cpp
  ${TAXI_BULLET_SOURCE}/src/btBulletDynamicsAll.cpp)
target_include_directories(taxi_bullet SYSTEM PUBLIC ${TAXI_BULLET_SOURCE}/src)
# Not our code: its warnings are not ours to fix.
target_compile_options(taxi_bullet PRIVATE -w)
target_link_libraries(taxi_bullet PUBLIC Threads::Threads)
