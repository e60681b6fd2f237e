/*
 * Checks the 1.x layer: the per-thread error status, the aligned allocator that reports through
 * it, and the OpenCV C calls for images and sequences. The status outlives a call, so the tests
 * that read it reset it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/cv1/Cv1.h"

TEST(Cv1ErrorStatus, KeepsTheLastFailureUntilReset) {
  cv1::SetErrStatus(cv1::StsOk);
  CV1_ERROR(cv1::StsBadArg, "cvDetectFaces", "Invalid source image");
  EXPECT_EQ(cv1::GetErrStatus(), -5);
  EXPECT_EQ(cv1::LastError().function, "cvDetectFaces");
  EXPECT_EQ(cv1::LastError().message, "Invalid source image");
  EXPECT_GT(cv1::LastError().line, 0);
  cv1::SetErrStatus(cv1::StsOk);
  EXPECT_EQ(cv1::GetErrStatus(), 0);
}

TEST(Cv1ErrorStatus, IsPerThread) {
  cv1::SetErrStatus(cv1::StsOk);
  // The join makes sure the failure has been recorded before this thread looks at its own status.
  std::thread([] { CV1_ERROR(cv1::StsNullPtr, "f", ""); }).join();
  EXPECT_EQ(cv1::GetErrStatus(), 0);
}

TEST(Cv1AlignedAlloc, AlignsAndRefusesForeignPointers) {
  cv1::SetErrStatus(cv1::StsOk);
  for (std::size_t size : {1u, 31u, 32u, 367732u}) {
    auto* p = static_cast<unsigned char*>(cv1::AlignedAlloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    p[0] = 1;
    p[size - 1] = 2;
    // Off by a few bytes: not a block of ours, so it must be refused rather than freed.
    cv1::AlignedFree(p + 4);
    // The refused call must leave the block alone, because it is freed properly just below.
    EXPECT_EQ(cv1::GetErrStatus(), cv1::StsBadAlign);
    cv1::SetErrStatus(cv1::StsOk);
    cv1::AlignedFree(p);
    EXPECT_EQ(cv1::GetErrStatus(), 0);
  }
  cv1::AlignedFree(nullptr);
  EXPECT_EQ(cv1::GetErrStatus(), 0);
  // Adding the allocator's extra bytes to this size would overflow, so it is refused before malloc
  // is asked.
  EXPECT_EQ(cv1::AlignedAlloc(SIZE_MAX - 8), nullptr);
  EXPECT_EQ(cv1::GetErrStatus(), cv1::StsNoMem);
  cv1::SetErrStatus(cv1::StsOk);
}

TEST(Cv1CApi, ImagesAndSequencesStillWork) {
  IplImage* img = cvCreateImage(cvSize(7, 5), IPL_DEPTH_8U, 3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->widthStep % 4, 0);
  cvSet(img, cvScalar(10, 20, 30));
  IplImage* grey = cvCreateImage(cvSize(7, 5), IPL_DEPTH_8U, 1);
  cvCvtColor(img, grey, CV_BGR2GRAY);
  // The channels are in BGR order, so 10 is weighted as blue: 1.14 + 11.74 + 8.97 = 21.85, with 1
  // allowed for rounding.
  EXPECT_NEAR(static_cast<unsigned char>(grey->imageData[0]), 0.114 * 10 + 0.587 * 20 + 0.299 * 30, 1.0);
  CvMemStorage* storage = cvCreateMemStorage(0);
  CvSeq* seq = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage);
  CvAvgComp comp{cvRect(1, 2, 3, 4), 5};
  cvSeqPush(seq, &comp);
  EXPECT_EQ(reinterpret_cast<CvAvgComp*>(cvGetSeqElem(seq, 0))->neighbors, 5);
  // The sequence and its elements live in the storage and go with it, so seq has no release of its
  // own.
  cvReleaseMemStorage(&storage);
  cvReleaseImage(&grey);
  cvReleaseImage(&img);
}
