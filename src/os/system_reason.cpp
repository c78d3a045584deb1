// errno values as phrases a user of the program can act on.
#include "os/system_reason.hpp"

#include <cerrno>
#include <string_view>
#include <utility>

namespace pavrin_lib::os {

namespace {

// Each phrase has its English form in the page's native texts.
constexpr std::pair<int, std::string_view> kReasons[] = {
    {EACCES, "没有权限"},
    {EPERM, "没有权限"},
    {EROFS, "文件系统是只读的"},
    {ENOSPC, "磁盘空间不足"},
    {EDQUOT, "超出了磁盘配额"},
    {ENOENT, "文件或文件夹不存在"},
    {ENOTDIR, "路径中有一部分不是文件夹"},
    {EISDIR, "这是一个文件夹"},
    {EEXIST, "已经存在"},
    {ELOOP, "路径中有符号链接"},
    {ENAMETOOLONG, "名字太长"},
    {EMFILE, "打开的文件太多"},
    {ENFILE, "打开的文件太多"},
    {ENOMEM, "内存不足"},
    {EIO, "读写设备时出错"},
    {ENOSYS, "系统不支持这个操作"},
};

}  // namespace

std::string system_reason(int error) {
  for (const auto& [number, phrase] : kReasons) {
    if (number == error) return std::string(phrase);
  }
  return "系统错误 " + std::to_string(error);
}

}  // namespace pavrin_lib::os
