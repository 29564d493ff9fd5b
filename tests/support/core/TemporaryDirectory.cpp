/*
 * Creates a randomly named directory on construction and deletes it recursively on destruction, so
 * the object must outlive every use of its path.
 */
#include "support/core/TemporaryDirectory.h"

#include <random>
#include <sstream>

namespace tamsik::test {

TemporaryDirectory::TemporaryDirectory() {
    std::random_device random;
    std::ostringstream name;
    name << "tamsik-test-" << std::hex << random() << random();
    m_path = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(m_path);
}

TemporaryDirectory::~TemporaryDirectory() {
    // The overload taking an error_code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace tamsik::test
