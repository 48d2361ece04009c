// CNot4Copy: "not for copying".
//
// Base of classes whose objects stand for something that must not be duplicated
// (a held unit of a shared lock, an open kernel object): copying and assigning
// are removed from every class that derives from it.
#pragma once

class CNot4Copy {
 public:
  CNot4Copy(const CNot4Copy&) = delete;
  CNot4Copy& operator=(const CNot4Copy&) = delete;

 protected:
  CNot4Copy() = default;
  ~CNot4Copy() = default;
};
