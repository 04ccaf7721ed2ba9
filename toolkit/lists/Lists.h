// Moves within lists of the general helpers, over std::list: inserting next
// to the first element that holds a value, and moving an element to either
// end or one place up or down. A link is a list iterator; the list's end()
// stands for "none", both as an argument and as a result. Values compare
// with == (text equality for texts, identity for shared pointers). Moves
// relink the element itself, so the link returned is the one passed and
// every other link of the list stays valid.
#pragma once

#include <algorithm>
#include <iterator>
#include <list>

namespace ornivel {

template <class T>
using ListLink = typename std::list<T>::iterator;

// Inserts value before the first link holding beforeValue and returns the
// new link; end() (nothing inserted) when no link holds it.
template <class T>
ListLink<T> ListInsertBefore(std::list<T>& list, const T& value, const T& beforeValue) {
  const ListLink<T> found = std::find(list.begin(), list.end(), beforeValue);
  return found == list.end() ? list.end() : list.insert(found, value);
}

// Inserts value after the first link holding afterValue and returns the new
// link; end() (nothing inserted) when no link holds it.
template <class T>
ListLink<T> ListInsertAfter(std::list<T>& list, const T& value, const T& afterValue) {
  const ListLink<T> found = std::find(list.begin(), list.end(), afterValue);
  return found == list.end() ? list.end() : list.insert(std::next(found), value);
}

// The contract of the moves: link is end() or a link of list. A link that
// cannot move (end(), or one already at the place asked for) is returned
// unchanged and the list stays as it is.

// Moves the link to the front.
template <class T>
ListLink<T> ListMoveToFirst(std::list<T>& list, ListLink<T> link) {
  if (link != list.end() && link != list.begin()) list.splice(list.begin(), list, link);
  return link;
}

// Moves the link to the back.
template <class T>
ListLink<T> ListMoveToLast(std::list<T>& list, ListLink<T> link) {
  if (link != list.end() && std::next(link) != list.end()) list.splice(list.end(), list, link);
  return link;
}

// Moves the link before its previous link.
template <class T>
ListLink<T> ListMoveUp(std::list<T>& list, ListLink<T> link) {
  if (link != list.end() && link != list.begin()) list.splice(std::prev(link), list, link);
  return link;
}

// Moves the link after its next link.
template <class T>
ListLink<T> ListMoveDown(std::list<T>& list, ListLink<T> link) {
  if (link != list.end() && std::next(link) != list.end()) {
    list.splice(std::next(link, 2), list, link);
  }
  return link;
}

}  // namespace ornivel
